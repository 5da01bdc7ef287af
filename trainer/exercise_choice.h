// Choosing, announcing and playing the next exercise.
#pragma once

#include <cstdint>

namespace tralindo {
struct ProgramState;
struct Platform;

// One turn of the main loop: chooses an exercise and runs it to its end.
int32_t NextExercise(ProgramState& state, Platform& platform);
// Draws the next exercise into Direction, LowerTone, UpperTone, FirstTone and
// Interval: uniform over the draws that the lesson needs, that the learner's
// largest interval allows and whose target differs from the previous one.
// When none does, falls back without an endless draw (the previous target
// repeats, or an exhausted lesson grows first).
int32_t ChooseExercise(ProgramState& state, Platform& platform);
}  // namespace tralindo
