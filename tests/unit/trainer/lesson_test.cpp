/*
 * Tests the lesson matrix, whose rows are scale steps of the lower tone and whose columns are
 * interval classes, each cell holding a progress value. ResetLesson fills rows 0 to ToneCount with
 * a pattern set by MaxInterval and puts 9 everywhere else. RecordResult moves the current cell by
 * the result. When the outstanding weight drops to three or fewer, it grows ToneCount by one step,
 * up to 7, and resets. CountOutstanding weighs cells at or below 0 as 3, a cell at 1 as 1, and
 * higher cells as 0. Each matrix dump prints ten row lines and one empty line.
 */
#include "trainer/lesson.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fakes.h"
#include "support/param_names.h"
#include "trainer/note_tables.h"
#include "trainer/program_state.h"

namespace tralindo {
namespace {

class LessonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp starts every test with a lesson of rows 0 to 2 holding -1 in column 0.
    AllocateStartupTables(state);
    InitNoteTables(state);
    StartLesson(0, 2);
  }
  // Sets the two values ResetLesson reads, then clears the console so a test sees only the lines
  // from its own calls.
  void StartLesson(int32_t maxInterval, int32_t toneCount) {
    state.lesson.MaxInterval = maxInterval;
    state.lesson.ToneCount = toneCount;
    ResetLesson(state, console);
    console.Clear();
  }
  // Enters a result for the exercise on a lower scale step with an interval.
  void Result(int32_t lowerTone, int32_t interval, int32_t delta) {
    state.exercise.LowerTone = lowerTone;
    state.exercise.Interval = interval;
    RecordResult(state, console, delta);
  }
  int32_t& Cell(int r, int c) {
    return state.lesson.LessonMatrix[static_cast<size_t>(r)][static_cast<size_t>(c)];
  }
  // Counts matrix dumps, because each dump begins with the line for row 0.
  size_t MatrixWrites() const {
    size_t n = 0;
    for (const auto& line : console.lines) n += line.rfind("0: ", 0) == 0 ? 1 : 0;
    return n;
  }
  testing::FakeConsole console;
  ProgramState state;
};

// rowTotal and rowRemaining are the contributions of one row, multiplied by the ToneCount + 1 rows
// of the lesson.
struct ResetCase {
  int32_t maxInterval;
  std::vector<int32_t> rowCells;  // columns 0 .. n of every row of the lesson
  int32_t rowTotal;
  int32_t rowRemaining;
};

class LessonResetTest : public LessonTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(LessonResetTest, FillsEveryRowOfTheLessonAndWeighsIt) {
  const ResetCase c = GetParam();
  for (int32_t toneCount = 2; toneCount <= 7; ++toneCount) {
    Cell(9, 9) = 3;  // left over from before: a reset fills every cell anew
    StartLesson(c.maxInterval, toneCount);
    for (int r = 0; r < 10; ++r) {
      for (int col = 0; col < 10; ++col) {
        // Rows 0 to toneCount inclusive belong to the lesson, so toneCount 2 fills three rows.
        const bool inLesson = r <= toneCount && static_cast<size_t>(col) < c.rowCells.size();
        const int32_t expected = inLesson ? c.rowCells[static_cast<size_t>(col)] : 9;
        EXPECT_EQ(Cell(r, col), expected) << "tones " << toneCount << " cell " << r << "," << col;
      }
    }
    // Example for MaxInterval 4 with cells {1, 0, -1}: remaining is 1 + 3 + 3 = 7 per row, total
    // is 6 per row, which gives 18 and 21 for three rows. The totals fit a weight of two minus the
    // cell: 1 + 2 + 3.
    EXPECT_EQ(state.lesson.LessonTotal, c.rowTotal * (toneCount + 1)) << toneCount;
    EXPECT_EQ(state.lesson.LessonRemaining, c.rowRemaining * (toneCount + 1)) << toneCount;
  }
}

// Each case is named after its MaxInterval. From 4 up the row numbers stay at 6 and 7, because the
// extra leading cells are 2 or more and weigh nothing.
INSTANTIATE_TEST_SUITE_P(MaxIntervals, LessonResetTest,
                         ::testing::Values(ResetCase{0, {-1}, 3, 3}, ResetCase{2, {0, -1}, 5, 6},
                                           ResetCase{4, {1, 0, -1}, 6, 7},
                                           ResetCase{5, {2, 1, 0, -1}, 6, 7},
                                           ResetCase{7, {3, 2, 1, 0, -1}, 6, 7},
                                           ResetCase{9, {4, 3, 2, 1, 0, -1}, 6, 7},
                                           ResetCase{12, {6, 5, 4, 3, 2, 1, 0, -1}, 6, 7}),
                         [](const ::testing::TestParamInfo<ResetCase>& info) {
                           const ResetCase& c = info.param;
                           return ::tralindo::testing::CaseName("max_interval", c.maxInterval);
                         });

TEST_F(LessonTest, ResetWritesTheMatrixThenItsThreeLines) {
  // A reset writes the refilled matrix first, then the notice and the two counts.
  StartLesson(4, 2);
  ResetLesson(state, console);
  const std::vector<std::string> expected = {"0:  1 0 -1 9 9 9 9 9 9 9",
                                             "1:  1 0 -1 9 9 9 9 9 9 9",
                                             "2:  1 0 -1 9 9 9 9 9 9 9",
                                             "3:  9 9 9 9 9 9 9 9 9 9",
                                             "4:  9 9 9 9 9 9 9 9 9 9",
                                             "5:  9 9 9 9 9 9 9 9 9 9",
                                             "6:  9 9 9 9 9 9 9 9 9 9",
                                             "7:  9 9 9 9 9 9 9 9 9 9",
                                             "8:  9 9 9 9 9 9 9 9 9 9",
                                             "9:  9 9 9 9 9 9 9 9 9 9",
                                             "",
                                             " lektions reset",
                                             "Summe: 18",
                                             "Noch zu machen: 21"};
  EXPECT_EQ(console.lines, expected);
}

TEST_F(LessonTest, CountOutstandingWeighsCellsBelowTwo) {
  for (auto& row : state.lesson.LessonMatrix) row.fill(9);
  Cell(0, 0) = -2;  // 3
  Cell(1, 0) = 0;   // 3
  Cell(2, 0) = 1;   // 1
  Cell(3, 0) = 2;   // 0
  Cell(9, 9) = -1;  // 3: every cell counts, not only the lesson's
  EXPECT_EQ(CountOutstanding(state, console), 10);
  // Ten rows plus the empty line make eleven lines, and the whole matrix is printed.
  EXPECT_EQ(console.lines.size(), 11u);
  EXPECT_EQ(console.lines[9], "9:  9 9 9 9 9 9 9 9 9 -1");
  EXPECT_EQ(console.lines[10], "");
}

TEST_F(LessonTest, CurrentCellIsRowOfLowerToneAndColumnOfIntervalClass) {
  Cell(3, 4) = 42;  // lower tone 5 is step 3; 7 and 8 semitones are class 4
  Cell(3, 3) = 17;  // the tritone goes with the fourth
  Cell(7, 0) = 23;  // lower tone 12 is step 7
  state.exercise.LowerTone = 5;
  state.exercise.Interval = 8;
  EXPECT_EQ(CurrentCell(state), 42);
  state.exercise.Interval = 7;
  EXPECT_EQ(CurrentCell(state), 42);
  state.exercise.Interval = 6;
  EXPECT_EQ(CurrentCell(state), 17);
  state.exercise.LowerTone = 12;
  state.exercise.Interval = 0;
  EXPECT_EQ(CurrentCell(state), 23);
}

TEST_F(LessonTest, FailuresStopAtMinusTwoWhichStillWeighsThree) {
  // The lesson starts at -1, so one failure reaches -2. Because -2 still weighs 3, three rows
  // leave 9 outstanding, and one success climbs back to -1.
  Result(0, 0, -1);
  EXPECT_EQ(Cell(0, 0), -2);
  Result(0, 0, -1);
  Result(0, 0, -1);
  EXPECT_EQ(Cell(0, 0), -2);
  EXPECT_EQ(state.lesson.LessonRemaining, 9);
  Result(0, 0, 1);
  EXPECT_EQ(Cell(0, 0), -1);
}

TEST_F(LessonTest, PrimesAtTwoOneZeroLeaveFourOutstandingAndNoGrowth) {
  state.lesson.ExercisesSinceReset = 5;
  // Lower tones 0, 2 and 4 are steps 0, 1 and 2. From -1, these results leave 2, 1 and 0, which
  // weigh 0 + 1 + 3 = 4. That is one above the three that grows the lesson, and recording results
  // leaves ExercisesSinceReset at 5.
  for (int k = 0; k < 3; ++k) Result(0, 0, 1);
  for (int k = 0; k < 2; ++k) Result(2, 0, 1);
  Result(4, 0, 1);
  EXPECT_EQ(Cell(0, 0), 2);
  EXPECT_EQ(Cell(1, 0), 1);
  EXPECT_EQ(Cell(2, 0), 0);
  EXPECT_EQ(state.lesson.LessonRemaining, 4);
  EXPECT_EQ(state.lesson.ToneCount, 2);
  EXPECT_EQ(state.lesson.ExercisesSinceReset, 5);
}

TEST_F(LessonTest, PrimesAtOneGrowTheLessonByAScaleStep) {
  state.lesson.ExercisesSinceReset = 5;
  Result(0, 0, 1);
  Result(0, 0, 1);
  Result(2, 0, 1);
  Result(2, 0, 1);
  Result(4, 0, 1);
  EXPECT_EQ(state.lesson.ToneCount, 2);
  console.Clear();
  // The sixth result raises row 2 to 1 and the weight to 3. The lesson grows to four rows refilled
  // with -1: 4 × 3 = 12 for both total and remaining.
  Result(4, 0, 1);  // cells 1, 1, 1: three outstanding
  EXPECT_EQ(state.lesson.ToneCount, 3);
  for (int r = 0; r <= 3; ++r) EXPECT_EQ(Cell(r, 0), -1) << r;
  EXPECT_EQ(Cell(4, 0), 9);
  EXPECT_EQ(state.lesson.LessonTotal, 12);
  EXPECT_EQ(state.lesson.LessonRemaining, 12);
  EXPECT_EQ(state.lesson.ExercisesSinceReset, 0);
  // After the result, inside the reset (before its three lines), after the reset.
  ASSERT_EQ(console.lines.size(), 36u);
  EXPECT_EQ(MatrixWrites(), 3u);
  // The first dump still shows the cell raised by the result, before the growth.
  EXPECT_EQ(console.lines[0], "0:  1 9 9 9 9 9 9 9 9 9");
  EXPECT_EQ(console.lines[11], "0:  -1 9 9 9 9 9 9 9 9 9");
  EXPECT_EQ(console.lines[22], " lektions reset");
  EXPECT_EQ(console.lines[23], "Summe: 12");
  EXPECT_EQ(console.lines[24], "Noch zu machen: 12");
  EXPECT_EQ(console.lines[25], "0:  -1 9 9 9 9 9 9 9 9 9");
}

TEST_F(LessonTest, GrowthStopsAtTheOctaveAndRefillsTheLesson) {
  // A lone 0 raised to 1 weighs 1, which triggers growth. From 6 the count reaches 7, and at 7 it
  // stays 7 but still refills rows 0 to 7: 8 × 3 = 24.
  for (const int32_t toneCount : {6, 7}) {
    StartLesson(0, toneCount);
    state.lesson.ExercisesSinceReset = 8;
    for (auto& row : state.lesson.LessonMatrix) row.fill(9);
    Cell(0, 0) = 0;
    Result(0, 0, 1);
    EXPECT_EQ(state.lesson.ToneCount, 7);
    for (int r = 0; r <= 7; ++r) EXPECT_EQ(Cell(r, 0), -1) << r;
    EXPECT_EQ(Cell(8, 0), 9);
    EXPECT_EQ(state.lesson.LessonTotal, 24);
    EXPECT_EQ(state.lesson.LessonRemaining, 24);
    EXPECT_EQ(state.lesson.ExercisesSinceReset, 0);
  }
}

TEST_F(LessonTest, ResultOutsideARefilledLessonLeavesItsPairOut) {
  StartLesson(0, 2);
  // Cell 3,4 starts at 9 and simply follows each delta to 10, then 8. Both values weigh 0, so
  // remaining stays 9 and nothing grows.
  Result(5, 7, 1);  // step 3, a fifth: not part of this lesson
  EXPECT_EQ(Cell(3, 4), 10);
  Result(5, 7, -1);
  Result(5, 7, -1);
  EXPECT_EQ(Cell(3, 4), 8);
  EXPECT_EQ(state.lesson.LessonRemaining, 9);
  EXPECT_EQ(state.lesson.ToneCount, 2);
}

TEST_F(LessonTest, ResetKeepsExercisesSinceReset) {
  state.lesson.ExercisesSinceReset = 4;
  // A reset on its own keeps the counter; only the growth inside RecordResult set it to 0 above.
  StartLesson(7, 2);
  EXPECT_EQ(state.lesson.ExercisesSinceReset, 4);
}

}  // namespace
}  // namespace tralindo
