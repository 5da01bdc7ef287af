// The body of every redraw: deviation, frequency window, note window,
// quality bar, buttons and one service of the input.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace tralindo {
struct ProgramState;
struct Platform;

int32_t DrawExerciseScreen(ProgramState& state, Platform& platform);
// Draws the text centred on (x, y) in the current font and colour.
int32_t DrawTextCentered(Platform& platform, const Text& text, int32_t x, int32_t y);
}  // namespace tralindo
