// The service screen that lists the audio drivers and switches between them.
#pragma once

#include <cstdint>

namespace tralindo {
struct ProgramState;
struct Platform;

int32_t AudioDriverScreen(ProgramState& state, Platform& platform, int32_t n);
}  // namespace tralindo
