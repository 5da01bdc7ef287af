#include "trainer/lesson.h"

#include <algorithm>

#include "platform/console.h"
#include "trainer/program_state.h"

namespace tralindo {
namespace {

// The lesson holds lower tones up to the key note's octave (scale step 7):
// beyond it the interval classes and the matrix rows no longer fit the steps.
constexpr int32_t kHighestToneCount = 7;
constexpr int32_t kLowestScore = -2;

// Interval class of a semitone count; 0 for a count outside the table.
int32_t ClassOf(const ProgramState& state, int32_t semitones) {
  const auto& table = state.tables.IntervalOfSemitone;
  if (semitones < 0 || static_cast<size_t>(semitones) >= table.size()) return 0;
  return table[static_cast<size_t>(semitones)];
}

// Row and column of the current exercise: the classes of its lower tone and
// of its interval.
size_t RowOfExercise(const ProgramState& state) {
  return static_cast<size_t>(ClassOf(state, state.exercise.LowerTone));
}
size_t ColumnOfExercise(const ProgramState& state) {
  return static_cast<size_t>(ClassOf(state, state.exercise.Interval));
}

}  // namespace

int32_t ResetLesson(ProgramState& state, Console& console) {
  LessonState& lesson = state.lesson;
  for (auto& row : lesson.LessonMatrix) row.fill(9);
  const int32_t newest = ClassOf(state, lesson.MaxInterval);
  const int32_t lastRow = std::min(lesson.ToneCount, 9);
  int32_t total = 0;
  for (int32_t r = 0; r <= lastRow; ++r) {
    auto& row = lesson.LessonMatrix[static_cast<size_t>(r)];
    // Each row counts down from the newest interval class: -1, 0, 1, ...
    for (int32_t c = 0; c <= newest; ++c) {
      const int32_t cell = newest - c - 1;
      row[static_cast<size_t>(c)] = cell;
      if (cell == -1)
        total += 3;
      else if (cell == 0)
        total += 2;
      else if (cell == 1)
        total += 1;
    }
  }
  lesson.LessonTotal = total;
  lesson.LessonRemaining = CountOutstanding(state, console);
  console.PrintLine(u" lektions reset");
  console.PrintLine(u"Summe: " + StringFromInt(lesson.LessonTotal));
  console.PrintLine(u"Noch zu machen: " + StringFromInt(lesson.LessonRemaining));
  return 0;
}

int32_t RecordResult(ProgramState& state, Console& console, int32_t delta) {
  LessonState& lesson = state.lesson;
  int32_t& cell = lesson.LessonMatrix[RowOfExercise(state)][ColumnOfExercise(state)];
  cell += delta;
  if (cell < kLowestScore) cell = kLowestScore;
  lesson.LessonRemaining = CountOutstanding(state, console);
  if (lesson.LessonRemaining < 4) GrowLesson(state, console);
  return 0;
}

int32_t GrowLesson(ProgramState& state, Console& console) {
  LessonState& lesson = state.lesson;
  // One scale step more, up to the octave. At the octave the lesson keeps its
  // reach and is refilled, so the learner goes on practising the whole octave.
  if (lesson.ToneCount < kHighestToneCount) lesson.ToneCount += 1;
  ResetLesson(state, console);
  lesson.LessonRemaining = CountOutstanding(state, console);
  lesson.ExercisesSinceReset = 0;
  return 0;
}

int32_t CurrentCell(const ProgramState& state) {
  return state.lesson.LessonMatrix[RowOfExercise(state)][ColumnOfExercise(state)];
}

int32_t CountOutstanding(const ProgramState& state, Console& console) {
  int32_t count = 0;
  for (size_t r = 0; r < state.lesson.LessonMatrix.size(); ++r) {
    Text line;
    for (const int32_t cell : state.lesson.LessonMatrix[r]) {
      line += u" " + StringFromInt(cell);
      if (cell < 2) count += 1;
      if (cell < 1) count += 2;
    }
    console.PrintLine(StringFromInt(static_cast<int32_t>(r)) + u": " + line);
  }
  console.PrintLine(Text());
  return count;
}
}  // namespace tralindo
