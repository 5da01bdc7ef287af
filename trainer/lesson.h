// The lesson matrix: outstanding repetitions per lower step and interval
// class, the weighted counts behind the quality, and the lesson's growth.
#pragma once

#include <cstdint>

namespace tralindo {
struct ProgramState;
class Console;

// The lesson functions print the matrix and its counts on the console.
int32_t ResetLesson(ProgramState& state, Console& console);
int32_t RecordResult(ProgramState& state, Console& console, int32_t delta);
// Adds one scale step to the lesson (at most up to the key note's octave,
// ToneCount 7, where the lesson is only refilled), resets the matrix and
// starts ExercisesSinceReset again. RecordResult grows the lesson so when
// little work is left, the choice when nothing can be drawn any more.
int32_t GrowLesson(ProgramState& state, Console& console);
int32_t CurrentCell(const ProgramState& state);
int32_t CountOutstanding(const ProgramState& state, Console& console);
}  // namespace tralindo
