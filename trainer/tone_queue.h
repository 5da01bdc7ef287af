// The timed tone queue: the scale figure and the replay of an exercise.
#pragma once

#include <cstdint>

namespace tralindo {
struct ProgramState;
struct Platform;

int32_t InitToneQueue(ProgramState& state);
int32_t ClearToneQueue(ProgramState& state);
int32_t QueueTone(ProgramState& state, Platform& platform, int32_t note, float volume,
                  int32_t delay);
int32_t ServiceToneQueue(ProgramState& state, Platform& platform);
int32_t PlayScaleFigure(ProgramState& state, Platform& platform);
int32_t ReplayExercise(ProgramState& state, Platform& platform);
}  // namespace tralindo
