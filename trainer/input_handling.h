// Mouse and keys of the exercise screen.
#pragma once

#include <cstdint>

namespace tralindo {
struct ProgramState;
struct Platform;
class Input;

int32_t HandleInput(ProgramState& state, Platform& platform);
// 1 when the pointer lies strictly inside the rectangle, else 0.
int32_t MouseInRect(Input& input, int32_t x, int32_t y, int32_t w, int32_t h);
}  // namespace tralindo
