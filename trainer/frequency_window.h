// The frequency window: deviation scale, marker, trail and progress bars.
#pragma once

#include <cstdint>

namespace tralindo {
struct ProgramState;
struct Platform;

int32_t DrawDeviationMeter(ProgramState& state, Platform& platform, float deviation);
}  // namespace tralindo
