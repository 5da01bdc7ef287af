// Choosing, announcing and playing the next exercise.
#pragma once

#include <cstdint>

namespace tralindo {
struct ProgramState;
struct Platform;

// One turn of the main loop: chooses an exercise and runs it to its end.
int32_t NextExercise(ProgramState& state, Platform& platform);
}  // namespace tralindo
