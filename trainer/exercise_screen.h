// The body of every redraw: deviation, frequency window, note window,
// quality bar, buttons and one service of the input.
#pragma once

#include <cstdint>

namespace tralindo {
struct ProgramState;
struct Platform;

int32_t DrawExerciseScreen(ProgramState& state, Platform& platform);

// The folded frequency moved by at most one octave towards the target, so that
// it lies within a ratio of 1.45 of it (both tests strict).
float MoveTowardsTarget(float folded, float target);
// Signed count of 1.001 steps between a folded frequency and the target:
// positive above the target, negative at or below it, never 0.
float CountDeviation(float folded, float target);
// The quality in per cent from the lesson's counts, with its bonus for the
// exercises since the last growth.
float ComputeQuality(int32_t lessonTotal, int32_t lessonRemaining, int32_t exercisesSinceReset);
}  // namespace tralindo
