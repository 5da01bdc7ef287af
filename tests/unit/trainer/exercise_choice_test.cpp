/*
 * Checks ChooseExercise, which draws an exercise as three random values (direction, lower scale
 * step, upper scale step) and draws again until the exercise's lesson-matrix cell is below 4, its
 * interval is within MaxInterval and its target pitch class differs from PreviousTarget. It also
 * checks how NextExercise announces, plays and marks the chosen exercise. Scripted random values
 * pin individual draws, and seeded runs check the spread. Passing() applies the same three tests
 * to every exercise in the scale, so seeded draws can be compared with the full set of admissible
 * exercises. The helpers write the lesson matrix directly, so each test sets its cells before the
 * call that reads them.
 */
#include "trainer/exercise_choice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "support/exercise_fixture.h"
#include "support/param_names.h"
#include "trainer/knopf_type.h"
#include "trainer/lesson.h"

namespace tralindo {
namespace {

using Triple = std::tuple<int32_t, int32_t, int32_t>;  // direction, lower, upper tone

class ExerciseChoiceTest : public testing::ExerciseFixture {
 protected:
  // Sets both lesson limits and then resets the lesson, so that the reset sees them; tests that
  // also edit cells call this first.
  void StartLesson(int32_t maxInterval, int32_t toneCount) {
    state.lesson.MaxInterval = maxInterval;
    state.lesson.ToneCount = toneCount;
    ResetLesson(state, fake.console);
  }
  // Writes value into columns 0 to lastColumn of every row: ChoiceToneTest opens all eight columns
  // with 0, and ExhaustedLessonTest marks columns 0 to 6 done with 4.
  void FillColumns(int32_t lastColumn, int32_t value) {
    for (auto& row : state.lesson.LessonMatrix) {
      for (int32_t c = 0; c <= lastColumn; ++c) row[static_cast<size_t>(c)] = value;
    }
  }
  int32_t& Cell(int r, int c) {
    return state.lesson.LessonMatrix[static_cast<size_t>(r)][static_cast<size_t>(c)];
  }
  Triple Chosen() const {
    return {state.exercise.Direction, state.exercise.LowerTone, state.exercise.UpperTone};
  }
  // Adds the interval only for direction 1 and then reduces to a pitch class; for a prime
  // (interval 0) this is FirstTone mod 12 in either direction, which is how the prime-only tests
  // use it.
  int32_t Target() const {
    const ExerciseState& ex = state.exercise;
    return (ex.FirstTone + (ex.Direction == 1 ? ex.Interval : 0)) % 12;
  }
  // The exercises that pass the three tests, worked out from the scale.
  std::vector<Triple> Passing() const {
    // Semitones of the scale steps; index 7, the octave, can only be a lower tone, since upper
    // steps run from 0 to 6.
    static const int32_t kScale[8] = {0, 2, 4, 5, 7, 9, 11, 12};
    // Maps an interval of 0 to 11 semitones to its matrix column: 7 (a fifth) gives column 4, and
    // 10 and 11 share column 6.
    static const int32_t kClass[12] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 6, 6};
    std::vector<Triple> result;
    for (int32_t dir = 0; dir <= 1; ++dir) {
      for (int32_t i = 0; i <= state.lesson.ToneCount; ++i) {
        for (int32_t j = 0; j <= 6; ++j) {
          const int32_t lower = kScale[i];
          // An upper step below the lower tone is lifted an octave: lower 11 with upper step 5 (9)
          // becomes 21, an interval of 10.
          const int32_t upper = kScale[j] < lower ? kScale[j] + 12 : kScale[j];
          const int32_t interval = upper - lower;
          const int32_t row = i;  // the class of a lower tone is its step
          const int32_t cell =
              state.lesson
                  .LessonMatrix[static_cast<size_t>(row)][static_cast<size_t>(kClass[interval])];
          // Upward the sung target is the upper tone, downward the lower one, shifted by the key
          // note: with KeyNote 2, f up to c (12) gives 14 % 12 = 2.
          const int32_t target = ((dir == 1 ? upper : lower) + state.voice.KeyNote) % 12;
          // An exercise is listed once per direction, so a prime on a step appears twice, and both
          // copies share one target.
          if (cell < 4 && interval <= state.lesson.MaxInterval &&
              target != state.exercise.PreviousTarget) {
            result.emplace_back(dir, lower, upper);
          }
        }
      }
    }
    return result;
  }
  // Ends the exercise's listening at its first turn with a success.
  void SucceedAtFirstTurn() {
    // A tally of 9 on the target during the first listening frame makes the loop end listening
    // after that turn with a success, so NextExercise returns without waiting for the deadline.
    fake.display.onPresent = [this] {
      if (state.phase.Listening == 1) {
        state.detection.PitchClassTallies[static_cast<size_t>(state.exercise.TargetPitchClass)] = 9;
      }
    };
  }
  // The nine lines that announce the exercise, after the line of hyphens.
  std::vector<std::string> Announcement() const {
    // Returns the lines after the first row of 37 hyphens, at most eight and fewer if the console
    // ends sooner; returns an empty vector when there is no such row.
    const auto& lines = fake.console.lines;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] == std::string(37, '-')) {
        return std::vector<std::string>(
            lines.begin() + static_cast<long>(i) + 1,
            lines.begin() + static_cast<long>(std::min(i + 9, lines.size())));
      }
    }
    return {};
  }
};

TEST_F(ExerciseChoiceTest, DrawsDirectionThenLowerThenUpperStepAndRetriesOnTheSameTarget) {
  // c to c upward has the previous target 0; d to d upward is taken.
  fake.random.script = {0, 0, 0, 1, 1, 1};
  // Two attempts of three values each: direction 0 with c to c hits the previous target and is
  // rejected, and 1, 1, 1 is then taken. The empty script shows that no further draw was made.
  ChooseExercise(state, platform);
  EXPECT_TRUE(fake.random.script.empty());
  EXPECT_EQ(Chosen(), Triple(1, 2, 2));
  EXPECT_EQ(state.exercise.Interval, 0);
  EXPECT_EQ(state.exercise.FirstTone, 2);
}

TEST_F(ExerciseChoiceTest, CellOfFourIsSkippedAndThreeIsDrawn) {
  // Row 1 is d and column 0 the prime: with 4 the draw up from d to d is rejected and the next
  // attempt, down from e to e, is taken; with 3 the same draw passes on its first try.
  Cell(1, 0) = 4;
  fake.random.script = {1, 1, 1, 0, 2, 2};
  ChooseExercise(state, platform);
  EXPECT_TRUE(fake.random.script.empty());
  EXPECT_EQ(Chosen(), Triple(0, 4, 4));

  Cell(1, 0) = 3;
  fake.random.script = {1, 1, 1};
  ChooseExercise(state, platform);
  EXPECT_TRUE(fake.random.script.empty());
  EXPECT_EQ(Chosen(), Triple(1, 2, 2));
}

TEST_F(ExerciseChoiceTest, IntervalAboveTheLargestAllowedIsSkipped) {
  Cell(0, 1) = 0;  // the second's cell would allow it; MaxInterval 0 does not
  // The first attempt, up from c to d, is two semitones (column 1), whose cell is 0, so only the
  // interval limit rejects it; the second attempt, e to e, passes.
  fake.random.script = {1, 0, 1, 1, 2, 2};
  ChooseExercise(state, platform);
  EXPECT_TRUE(fake.random.script.empty());
  EXPECT_EQ(Chosen(), Triple(1, 4, 4));
}

struct ToneCase {
  std::vector<int32_t> script;
  int32_t lower, upper, interval;
};

class ChoiceToneTest : public ExerciseChoiceTest, public ::testing::WithParamInterface<ToneCase> {};

TEST_P(ChoiceToneTest, UpperToneBelowTheLowerGoesUpAnOctave) {
  const ToneCase c = GetParam();
  // With MaxInterval 12, every column open and a PreviousTarget no pitch class can equal, only the
  // scripted draw decides, so exactly one attempt of three values is used.
  StartLesson(12, 7);
  FillColumns(7, 0);
  state.exercise.PreviousTarget = 99;
  fake.random.script = std::deque<int32_t>(c.script.begin(), c.script.end());
  ChooseExercise(state, platform);
  EXPECT_TRUE(fake.random.script.empty());
  EXPECT_EQ(state.exercise.LowerTone, c.lower);
  EXPECT_EQ(state.exercise.UpperTone, c.upper);
  EXPECT_EQ(state.exercise.Interval, c.interval);
}

// {0, 6, 5} is b (11) with upper step 5 (9), lifted to 21 for an interval of 10; {1, 7, 0} takes
// the octave as lower tone and lifts c to 12, a prime.
INSTANTIATE_TEST_SUITE_P(Steps, ChoiceToneTest,
                         ::testing::Values(ToneCase{{1, 7, 0}, 12, 12, 0},  // octave step: prime
                                           ToneCase{{1, 3, 0}, 5, 12, 7},   // f up to c: fifth
                                           ToneCase{{0, 6, 5}, 11, 21, 10},
                                           ToneCase{{0, 0, 6}, 0, 11, 11},
                                           ToneCase{{1, 2, 2}, 4, 4, 0}),
                         [](const ::testing::TestParamInfo<ToneCase>& info) {
                           const ToneCase& c = info.param;
                           return ::tralindo::testing::CaseName("lower", c.lower, "upper", c.upper);
                         });

TEST_F(ExerciseChoiceTest, FirstExerciseOfTheStartLessonIsAPrimeOnDOrE) {
  // The run is seeded, so the counts are fixed. Exactly the targets 2 and 4, each more than 800 of
  // 2000 times, shows that no other prime is drawn and that d and e come up about equally.
  fake.random.SeedRandom(4711);
  std::map<int32_t, int> targets;
  for (int k = 0; k < 2000; ++k) {
    ChooseExercise(state, platform);
    ASSERT_EQ(state.exercise.Interval, 0);
    ++targets[Target()];
  }
  EXPECT_EQ(targets.size(), 2u);
  EXPECT_GT(targets[2], 800);
  EXPECT_GT(targets[4], 800);
}

struct DistributionCase {
  int32_t maxInterval;
  int32_t toneCount;
  int32_t keyNote;
  int32_t previousTarget;
};

class ChoiceDistributionTest : public ExerciseChoiceTest,
                               public ::testing::WithParamInterface<DistributionCase> {};

TEST_P(ChoiceDistributionTest, IsUniformOverTheExercisesThatPass) {
  const DistributionCase c = GetParam();
  StartLesson(c.maxInterval, c.toneCount);
  // Marks one pair done so that at least one cell is rejected: the prime on d when only primes are
  // allowed, otherwise the seconds over d.
  Cell(1, c.maxInterval == 0 ? 0 : 1) = 4;  // one pair is done
  state.voice.KeyNote = c.keyNote;
  state.exercise.PreviousTarget = c.previousTarget;
  // Worked out once before the draws, so the expected counts assume that the state it reads stays
  // the same over all 30,000 calls.
  const std::vector<Triple> passing = Passing();
  ASSERT_GT(passing.size(), 1u);

  fake.random.SeedRandom(20261215);
  constexpr int kDraws = 30000;
  std::map<Triple, int> seen;
  for (int k = 0; k < kDraws; ++k) {
    ChooseExercise(state, platform);
    ++seen[Chosen()];
  }
  // Only passing exercises, and each of them.
  EXPECT_EQ(seen.size(), passing.size());
  // Equal sizes alone would allow a drawn non-passing exercise to replace a passing one, but a
  // passing exercise never drawn adds its whole expected count to chi2, far past the bound.
  double chi2 = 0.0;
  const double expected = static_cast<double>(kDraws) / static_cast<double>(passing.size());
  for (const Triple& t : passing) {
    const double n = seen.count(t) ? seen.at(t) : 0;
    chi2 += (n - expected) * (n - expected) / expected;
  }
  const double dof = static_cast<double>(passing.size() - 1);
  // Chi-square with dof = passing.size() - 1 has mean dof and variance 2·dof, so the bound lies
  // eight standard deviations above the mean: 20 exercises give 19 + 8·√38 ≈ 68.3.
  EXPECT_LT(chi2, dof + 8.0 * std::sqrt(2.0 * dof)) << passing.size() << " exercises";
}

INSTANTIATE_TEST_SUITE_P(
    Lessons, ChoiceDistributionTest,
    ::testing::Values(DistributionCase{0, 2, 0, 0}, DistributionCase{4, 3, 0, 4},
                      DistributionCase{7, 5, 7, 11}, DistributionCase{12, 7, 3, 6}),
    [](const ::testing::TestParamInfo<DistributionCase>& info) {
      const DistributionCase& c = info.param;
      return ::tralindo::testing::CaseName("max_interval", c.maxInterval, "tones", c.toneCount);
    });

TEST_F(ExerciseChoiceTest, OnlyThePreviousTargetInTheWayRepeatsItWithOneDraw) {
  // The c and e primes are done and both d primes hit the previous target, so no exercise passes
  // all three tests; the chooser then takes the d prime with a single draw, the direction, and
  // ToneCount stays at 2.
  Cell(0, 0) = 4;
  Cell(2, 0) = 4;
  state.exercise.PreviousTarget = 2;  // both primes on d have target 2
  fake.random.script = {1};
  ChooseExercise(state, platform);
  EXPECT_TRUE(fake.random.script.empty());
  EXPECT_EQ(Chosen(), Triple(1, 2, 2));
  EXPECT_EQ(state.lesson.ToneCount, 2);

  // Seeded runs show that this fallback keeps lower tone d and picks each direction more than 120
  // of 400 times.
  fake.random.SeedRandom(3);
  std::map<int32_t, int> directions;
  for (int k = 0; k < 400; ++k) {
    ChooseExercise(state, platform);
    ASSERT_EQ(state.exercise.LowerTone, 2);
    ++directions[state.exercise.Direction];
  }
  EXPECT_GT(directions[0], 120);
  EXPECT_GT(directions[1], 120);
}

struct ExhaustedCase {
  int32_t maxInterval;
  int32_t toneCount;
  int32_t toneCountAfter;
};

class ExhaustedLessonTest : public ExerciseChoiceTest,
                            public ::testing::WithParamInterface<ExhaustedCase> {};

TEST_P(ExhaustedLessonTest, GrowsTheLessonAndThenDraws) {
  const ExhaustedCase c = GetParam();
  StartLesson(c.maxInterval, c.toneCount);
  // Every cell a draw can reach is done; the octave's column keeps its -1
  // (so the outstanding count stays high and no result grows the lesson).
  FillColumns(6, 4);
  state.lesson.ExercisesSinceReset = 17;
  fake.random.SeedRandom(99);
  ChooseExercise(state, platform);
  EXPECT_EQ(state.lesson.ToneCount, c.toneCountAfter);
  EXPECT_EQ(state.lesson.ExercisesSinceReset, 0);
  EXPECT_LT(CurrentCell(state), 4);
  EXPECT_LE(state.exercise.Interval, c.maxInterval);
  EXPECT_NE(Target(), state.exercise.PreviousTarget);
  // The new row's prime cell ends at -1 when only primes are allowed, at 6 with MaxInterval 12 and
  // at the filled 4 otherwise.
  EXPECT_EQ(Cell(c.toneCountAfter, 0), c.maxInterval == 0 ? -1 : (c.maxInterval == 12 ? 6 : 4));
}

INSTANTIATE_TEST_SUITE_P(Lessons, ExhaustedLessonTest,
                         ::testing::Values(ExhaustedCase{12, 2, 3}, ExhaustedCase{9, 4, 5},
                                           ExhaustedCase{0, 6, 7}, ExhaustedCase{12, 7, 7},
                                           ExhaustedCase{9, 7, 7}),
                         [](const ::testing::TestParamInfo<ExhaustedCase>& info) {
                           const ExhaustedCase& c = info.param;
                           return ::tralindo::testing::CaseName("max_interval", c.maxInterval,
                                                                "tones", c.toneCount);
                         });

TEST_F(ExerciseChoiceTest, DownwardExercisePlaysTheUpperToneAndSingsTheLowerOne) {
  StartLesson(7, 3);
  state.voice.KeyNote = 2;
  // Lower step 3 is f (5) and upper step 0 is lifted to 12; with KeyNote 2 the played tone is 12 +
  // 2 = 14 and the target is (5 + 2) % 12 = 7, which also becomes PreviousTarget.
  fake.random.script = {0, 3, 0};  // g down from d: a fifth
  SucceedAtFirstTurn();
  fake.console.Clear();
  NextExercise(state, platform);
  EXPECT_EQ(Announcement(),
            (std::vector<std::string>{"MaxTon: 3    max-inter: 7", "richtung: 0", "richtung: 0",
                                      "Scala Oben: 12", "Scala Unten: 5", "VorspielTon: 7",
                                      "Intervall : 7", ""}));
  EXPECT_EQ(state.exercise.FirstTone, 14);
  EXPECT_EQ(state.exercise.TargetPitchClass, 7);
  EXPECT_EQ(state.exercise.PreviousTarget, 7);
  ASSERT_GE(fake.audio.played.size(), 1u);
  // The first cue uses index FirstTone + 12, here 26, at full volume; the upward test below gives
  // 7 + 12 = 19.
  EXPECT_EQ(fake.audio.PlayedCue(0).sound, state.audio.PianoSounds[26]);
  EXPECT_FLOAT_EQ(fake.audio.PlayedCue(0).volume, 1.0f);
}

TEST_F(ExerciseChoiceTest, UpwardExercisePlaysTheLowerToneAndEnablesTheReplayButtons) {
  StartLesson(7, 3);
  state.voice.KeyNote = 2;
  state.lesson.ExercisesSinceReset = 4;
  // Both replay buttons start inactive so that the frame hook can show that they are on, and that
  // the exercise count has gone from 4 to 5, once listening is presented.
  state.Buttons[2]->Aktiv = 0;
  state.Buttons[4]->Aktiv = 0;
  // Up from f to c: FirstTone is 5 + 2 = 7 and the target is (12 + 2) % 12 = 2.
  fake.random.script = {1, 3, 0};
  std::vector<int32_t> replayButtonsWhileListening;
  fake.display.onPresent = [&] {
    if (state.phase.Listening == 1) {
      replayButtonsWhileListening = {state.Buttons[2]->Aktiv, state.Buttons[4]->Aktiv,
                                     state.lesson.ExercisesSinceReset};
      state.detection.PitchClassTallies[static_cast<size_t>(state.exercise.TargetPitchClass)] = 9;
    }
  };
  NextExercise(state, platform);
  EXPECT_EQ(Announcement()[5], "VorspielTon: 7");
  EXPECT_EQ(state.exercise.FirstTone, 7);
  EXPECT_EQ(state.exercise.TargetPitchClass, 2);
  EXPECT_EQ(fake.audio.PlayedCue(0).sound, state.audio.PianoSounds[19]);
  EXPECT_EQ(replayButtonsWhileListening, (std::vector<int32_t>{1, 1, 5}));
  // The fifth's button, class 4, is the selected one.
  for (const int32_t nr : {10, 11, 12, 13, 14, 15, 16}) {
    EXPECT_EQ(state.Buttons[static_cast<size_t>(nr)]->Color, nr == 14 ? 1 : 0) << nr;
  }
}

struct ButtonCase {
  std::vector<int32_t> script;
  int32_t interval;
  int32_t button;
};

class ChoiceButtonTest : public ExerciseChoiceTest,
                         public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ChoiceButtonTest, SelectsTheButtonOfTheIntervalClass) {
  const ButtonCase c = GetParam();
  // Each case goes up from a lower step to an upper step; the selected button is 10 plus the
  // interval's column: 6 semitones give column 3 (button 13), 8 give 4, and 10 and 11 both give 6
  // (button 16).
  StartLesson(12, 3);
  state.exercise.PreviousTarget = 5;
  fake.random.script = std::deque<int32_t>(c.script.begin(), c.script.end());
  SucceedAtFirstTurn();
  NextExercise(state, platform);
  ASSERT_EQ(state.exercise.Interval, c.interval);
  for (const int32_t nr : {10, 11, 12, 13, 14, 15, 16}) {
    EXPECT_EQ(state.Buttons[static_cast<size_t>(nr)]->Color, nr == c.button ? 1 : 0) << nr;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Intervals, ChoiceButtonTest,
    ::testing::Values(ButtonCase{{1, 3, 6}, 6, 13}, ButtonCase{{1, 2, 0}, 8, 14},
                      ButtonCase{{1, 1, 0}, 10, 16}, ButtonCase{{1, 0, 6}, 11, 16}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) {
      const ButtonCase& c = info.param;
      return ::tralindo::testing::CaseName("interval", c.interval, "button", c.button);
    });

TEST_F(ExerciseChoiceTest, TwoExercisesInARowNeverShareATarget) {
  StartLesson(4, 3);
  fake.random.SeedRandom(5);
  SucceedAtFirstTurn();
  // NextExercise must store each target as PreviousTarget, since the chooser avoids only the value
  // found there; eight seeded exercises check that no target repeats.
  int32_t previous = state.exercise.PreviousTarget;
  for (int k = 0; k < 8; ++k) {
    NextExercise(state, platform);
    EXPECT_NE(state.exercise.TargetPitchClass, previous) << k;
    previous = state.exercise.TargetPitchClass;
  }
}

}  // namespace
}  // namespace tralindo
