// The frequency window: deviation scale, marker, trail and progress bars.
#pragma once

#include <cstdint>

namespace tralindo {
struct ProgramState;
class Canvas;

int32_t DrawDeviationMeter(ProgramState& state, Canvas& canvas, float deviation);
}  // namespace tralindo
