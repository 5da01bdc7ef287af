/*
 * Checks the exercise screen's arithmetic and drawing: centred text against a hand-drawn
 * reference, octave folding towards a target, deviation counting, lesson quality, and whole
 * DrawExerciseScreen redraws. The screen tests share ScreenFixture's state, platform and canvas.
 * Each case sets state fields, stores a newest frequency and target through Sing, draws once, and
 * then reads back state fields or pixels. The expected values chain through the helpers: 51 Hz
 * folds to 25.5, MoveTowardsTarget halves that to 12.75, and CountDeviation gives -249, the same
 * value the full redraw writes to the trail.
 */
#include "trainer/exercise_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/param_names.h"
#include "support/screen_fixture.h"
#include "trainer/knopf_type.h"
#include "trainer/screen_text.h"

namespace tralindo {
namespace {

using testing::ColourName;
using testing::CountColour;

// Target frequencies of the reference octave as single-precision values.
float Target(int pitchClass) {
  // Computed in double and rounded once to float, so the expectations compare exactly with float
  // targets; Target(9) comes out close to 27.5, which is 440 / 16.
  return static_cast<float>(16.351591110229492 * std::pow(1.0594630241394043, pitchClass));
}

// ---- Centred text --------------------------------------------------------

struct CentredCase {
  Text text;
  int size;
  // Point the text is centred on; the last case, at (3, 5), lies so near the corner that the
  // computed top-left can fall off the canvas.
  int x;
  int y;
};

class DrawTextCenteredTest : public testing::ScreenFixture,
                             public ::testing::WithParamInterface<CentredCase> {};

TEST_P(DrawTextCenteredTest, TopLeftCornerIsHalfTheWidthAndHeightBeforeThePoint) {
  const CentredCase c = GetParam();
  const auto font = LoadFontFromUrl(fake.streams, testing::kArchivePath + u"arial.ttf", c.size, 0);
  ASSERT_NE(font, nullptr);
  canvas.SelectFont(font.get());
  canvas.SetDrawColour(1, 1, 155);
  DrawTextCentered(canvas, c.text, c.x, c.y);

  auto reference = ReferenceCanvas();
  reference->SelectFont(font.get());
  reference->SetDrawColour(1, 1, 155);
  const int width = reference->MeasureTextWidth(c.text);
  const int height = reference->FontHeightPx();
  ASSERT_GT(width, 0);
  // Halving uses integer division, so a 25-pixel-wide text centred at x 95 starts at 83 and the
  // odd pixel goes to the right.
  reference->DrawTextAt(c.text, static_cast<float>(c.x - width / 2),
                        static_cast<float>(c.y - height / 2));
  // The whole canvas is compared, so DrawTextCentered must draw nothing outside the text either.
  testing::ExpectSameRegion(canvas, *reference, 0, 0, canvas.Width() - 1, canvas.Height() - 1);
  // Guards against both canvases being blank: at least one pixel must differ from the fixture's
  // clear colour.
  EXPECT_LT(CountColour(canvas, 0, 0, canvas.Width() - 1, canvas.Height() - 1, Rgb(109, 184, 203)),
            canvas.Width() * canvas.Height());
}

INSTANTIATE_TEST_SUITE_P(Texts, DrawTextCenteredTest,
                         ::testing::Values(CentredCase{u"57%", 20, 95, 150},
                                           CentredCase{u"Vorspielen", 20, 563, 234},
                                           CentredCase{u"c''", 12, 606, 620},
                                           CentredCase{u"...Sopran...", 12, 420, 590},
                                           CentredCase{u"W", 20, 3, 5}),
                         [](const ::testing::TestParamInfo<CentredCase>& info) {
                           const CentredCase& c = info.param;
                           return ::tralindo::testing::CaseName(c.text, c.size, "px");
                         });

// ---- Folding towards the target -------------------------------------------

struct MoveCase {
  // Frequency already folded into the reference octave; the expected value is at most one octave
  // step away from it.
  float folded;
  float target;
  float expected;
};

class MoveTowardsTargetTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveTowardsTargetTest, MovesByAnOctaveOnlyBeyondTheRatioLimit) {
  const MoveCase c = GetParam();
  // Exact float equality holds because halving and doubling a float change only its exponent.
  EXPECT_EQ(MoveTowardsTarget(c.folded, c.target), c.expected);
}

// Target(11) is about 30.87, 1.88 times 16.4, so 16.4 is doubled to 32.8; Target(9) is about 27.5,
// so 27.5 stays.
INSTANTIATE_TEST_SUITE_P(
    Ratios, MoveTowardsTargetTest,
    ::testing::Values(
        // F / T exactly 1.45 stays; only a ratio above it is halved.
        MoveCase{29.0f, 20.0f, 29.0f}, MoveCase{29.001f, 20.0f, 29.001f / 2.0f},
        // T / F exactly 1.45 stays; above it F is doubled.
        MoveCase{20.0f, 29.0f, 20.0f},
        MoveCase{std::nextafter(20.0f, 0.0f), 29.0f, std::nextafter(20.0f, 0.0f) * 2.0f},
        // 51 Hz folds to 25.5, which lies more than 1.45 above c and is halved.
        MoveCase{25.5f, Target(0), 12.75f}, MoveCase{27.5f, Target(9), 27.5f},
        MoveCase{16.4f, Target(11), 32.8f}),
    [](const ::testing::TestParamInfo<MoveCase>& info) {
      const MoveCase& c = info.param;
      return ::tralindo::testing::CaseName(c.folded, "Hz_to", c.target, "Hz");
    });

// ---- Deviation count -------------------------------------------------------

struct DeviationCase {
  float folded;
  float target;
  float expected;
};

class CountDeviationTest : public ::testing::TestWithParam<DeviationCase> {};

// CountDeviation rounds away from zero in whole steps: 466/16 against Target(9) gives 58 and
// 415/16 gives -59, so any mismatch counts at least 1 and an exact match falls on the negative
// side.
TEST_P(CountDeviationTest, CountsStepsOfTheRatio) {
  const DeviationCase c = GetParam();
  EXPECT_EQ(CountDeviation(c.folded, c.target), c.expected) << c.folded << " vs " << c.target;
}

// The 12.75 row is the 51 Hz value after MoveTowardsTarget halved it, linking the two helpers.
INSTANTIATE_TEST_SUITE_P(
    Examples, CountDeviationTest,
    ::testing::Values(DeviationCase{440.0f / 16.0f, Target(9), 1.0f},
                      DeviationCase{466.0f / 16.0f, Target(9), 58.0f},
                      DeviationCase{415.0f / 16.0f, Target(9), -59.0f},
                      DeviationCase{12.75f, Target(0), -249.0f},
                      // A product held in single precision would count 236.
                      DeviationCase{1113.0f / 32.0f, Target(9), 235.0f},
                      // An exact match counts -1; less than a step either way counts 1.
                      DeviationCase{Target(4), Target(4), -1.0f},
                      DeviationCase{Target(4) * 1.0005f, Target(4), 1.0f},
                      DeviationCase{Target(4) / 1.0005f, Target(4), -1.0f},
                      // The largest magnitudes, at a ratio of 1.45 either way.
                      DeviationCase{29.0f, 20.0f, 372.0f}, DeviationCase{20.0f, 29.0f, -372.0f}),
    [](const ::testing::TestParamInfo<DeviationCase>& info) {
      const DeviationCase& c = info.param;
      return ::tralindo::testing::CaseName(c.folded, "Hz_to", c.target, "Hz");
    });

// ---- Quality -----------------------------------------------------------

struct QualityCase {
  // Exercises in the lesson; done is total minus remaining and may be negative when remaining
  // exceeds total.
  int32_t total;
  int32_t remaining;
  // Exercises since the last reset, added as a bonus while the percentage is below 60.
  int32_t sinceReset;
  float expected;
};

class ComputeQualityTest : public ::testing::TestWithParam<QualityCase> {};

// Percent is (total - remaining) * 100 / total in integers, clamped at 0; when done is negative
// the bonus is multiplied by a bracket taken from done / total: 0 gives 1, -1 gives 2, -3 gives 3.
TEST_P(ComputeQualityTest, IntegerPercentageWithBonusBelowSixty) {
  const QualityCase c = GetParam();
  EXPECT_EQ(ComputeQuality(c.total, c.remaining, c.sinceReset), c.expected);
}

// The last row is 59 percent plus a bonus of 61, so the quality can pass 100.
INSTANTIATE_TEST_SUITE_P(
    Lessons, ComputeQualityTest,
    ::testing::Values(QualityCase{9, 9, 3, 3.0f},     // nothing done: the bonus alone
                      QualityCase{15, 18, 4, 4.0f},   // below zero clamped, bracket 1
                      QualityCase{18, 4, 7, 77.0f},   // 1400 / 18 truncated; no bonus
                      QualityCase{18, 9, 12, 62.0f},  // 50 + 12
                      QualityCase{9, 4, 0, 55.0f},    // 500 / 9 truncated
                      QualityCase{9, 0, 5, 100.0f},   // all done: no bonus
                      QualityCase{10, 20, 5, 10.0f},  // done -10: bracket 2
                      QualityCase{10, 29, 5, 10.0f},  // -19 div 10 truncates to -1
                      QualityCase{10, 30, 5, 15.0f},  // bracket 3
                      QualityCase{100, 41, 61, 120.0f}),
    [](const ::testing::TestParamInfo<QualityCase>& info) {
      const QualityCase& c = info.param;
      return ::tralindo::testing::CaseName("total", c.total, "remaining", c.remaining,
                                           "since_reset", c.sinceReset);
    });  // no upper limit

// ---- The whole screen -----------------------------------------------------

struct ExerciseScreenTest : testing::ScreenFixture {
  void SetUp() override {
    // The base SetUp runs first so the fixture's state exists before Listening is changed.
    ScreenFixture::SetUp();
    state.phase.Listening = 0;  // the trail's newest entry then shows the deviation alone
  }
  // Writes slot 100, the newest entry of the frequency history (slot 0 is the oldest, as the mark
  // tests use it), sets the target class and redraws the whole screen once; every call tallies
  // again.
  void Sing(float hertz, int32_t target) {
    state.detection.FrequencyHistory[100] = hertz;
    state.exercise.TargetPitchClass = target;
    DrawExerciseScreen(state, platform);
  }
};

struct SungCase {
  // Frequency as detected, before folding; 880 Hz and 440 Hz give the same deviation and the same
  // tally.
  float hertz;
  int32_t target;
  int32_t deviation;  // 999: none
  int tallied;        // pitch class counted, -1: none
};

class SungDeviationTest : public ExerciseScreenTest,
                          public ::testing::WithParamInterface<SungCase> {};

// Trail entry 20 is the newest, and the whole twelve-class vector is compared, so at most one
// class may rise, by exactly one.
TEST_P(SungDeviationTest, NewestFrequencyIsTalliedAndCountedAgainstTheTarget) {
  const SungCase c = GetParam();
  Sing(c.hertz, c.target);
  EXPECT_EQ(state.detection.DeviationTrail[20], c.deviation);
  std::vector<int32_t> tallies(12, 0);
  // A negative tallied value leaves every class at zero: 50 Hz and 0 Hz are not detections.
  if (c.tallied >= 0) tallies[static_cast<size_t>(c.tallied)] = 1;
  EXPECT_EQ(state.detection.PitchClassTallies, tallies);
}

// The tally follows the sung pitch, not the target: 51 Hz counts for class 8 though the target is
// 0, and 130 Hz folds to 16.25, is doubled to 32.5 and lies 52 steps above Target(11).
INSTANTIATE_TEST_SUITE_P(Frequencies, SungDeviationTest,
                         ::testing::Values(SungCase{440.0f, 9, 1, 9}, SungCase{466.0f, 9, 58, 10},
                                           SungCase{415.0f, 9, -59, 8}, SungCase{51.0f, 0, -249, 8},
                                           SungCase{880.0f, 9, 1, 9}, SungCase{1113.0f, 9, 235, 1},
                                           // An octave fold either way keeps the deviation.
                                           SungCase{130.0f, 11, 52, 0}, SungCase{50.0f, 7, 999, -1},
                                           SungCase{0.0f, 0, 999, -1}),
                         [](const ::testing::TestParamInfo<SungCase>& info) {
                           const SungCase& c = info.param;
                           return ::tralindo::testing::CaseName(c.hertz, "Hz_to_class", c.target);
                         });

TEST_F(ExerciseScreenTest, DuringFeedbackTheLastDetectionIsTalliedOnEveryRedraw) {
  state.detection.FrequencyHistory[100] = 440.0f;
  state.exercise.TargetPitchClass = 9;
  // Three redraws with one unchanged detection count three times: the tally grows per redraw, not
  // per new detection.
  for (int k = 0; k < 3; ++k) DrawExerciseScreen(state, platform);
  EXPECT_EQ(state.detection.PitchClassTallies[9], 3);
}

struct MarkCase {
  // Newest frequency; the mark appears only when this is a detection.
  float newest;
  float oldest;
  int top;  // kNoMark: none in the window
};

constexpr int kNoMark = -1000;

class HistoryMarkTest : public ExerciseScreenTest,
                        public ::testing::WithParamInterface<MarkCase> {};

// The mark is 10 columns (0..9) by 5 rows, its top row at 800 - 3 × the oldest frequency: 200 Hz
// gives row 200 and 268 Hz gives -4.
TEST_P(HistoryMarkTest, RedMarkAtTheOldestEntrysHeight) {
  const MarkCase c = GetParam();
  state.detection.FrequencyHistory[0] = c.oldest;
  Sing(c.newest, 9);
  const uint32_t red = Rgb(255, 0, 0);
  if (c.top == kNoMark) {
    // Only columns 0..19 are counted, so red drawn elsewhere on the screen does not affect the
    // check.
    EXPECT_EQ(CountColour(canvas, 0, 0, 19, canvas.Height() - 1, red), 0);
    return;
  }
  // Clips the five rows to the canvas: top -4 leaves row 0 alone, and top 758 leaves rows 758..759
  // on a 760-row canvas.
  const int visibleTop = std::max(c.top, 0);
  const int visibleBottom = std::min(c.top + 4, canvas.Height() - 1);
  EXPECT_EQ(CountColour(canvas, 0, 0, 19, canvas.Height() - 1, red),
            10 * (visibleBottom - visibleTop + 1));
  EXPECT_EQ(Px(0, visibleTop), red);
  EXPECT_EQ(Px(9, visibleBottom), red);
  // Column 10 must stay clear, fixing the width at ten.
  EXPECT_NE(Px(10, visibleTop), red);
}

INSTANTIATE_TEST_SUITE_P(Marks, HistoryMarkTest,
                         ::testing::Values(MarkCase{440.0f, 200.0f, 200},      // 800 - 600
                                           MarkCase{440.0f, 14.0f, 758},       // 2 rows shown
                                           MarkCase{440.0f, 268.0f, -4},       // 1 row shown
                                           MarkCase{440.0f, 0.0f, kNoMark},    // below the window
                                           MarkCase{440.0f, 300.0f, kNoMark},  // above it
                                           MarkCase{50.0f, 200.0f, kNoMark},   // no detection
                                           MarkCase{0.0f, 200.0f, kNoMark}),
                         [](const ::testing::TestParamInfo<MarkCase>& info) {
                           const MarkCase& c = info.param;
                           return ::tralindo::testing::CaseName("newest", c.newest, "oldest",
                                                                c.oldest);
                         });

// ---- Quality bar and label --------------------------------------------------

struct BarCase {
  int32_t total;
  int32_t remaining;
  int32_t sinceReset;
  // Quality the redraw is expected to write to state.lesson.QualityPercent.
  float quality;
  int lastFillColumn;  // 21: no fill
  // x the label is centred on: below 50 percent it moves right as the fill grows (170, 174, 243),
  // and at 50 it jumps left to 95.
  int labelX;
  // Dark blue below 50 percent, light blue from 50.
  uint32_t labelColour;
};

class QualityBarTest : public ExerciseScreenTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(QualityBarTest, FillAndLabelFollowTheQuality) {
  const BarCase c = GetParam();
  state.lesson.LessonTotal = c.total;
  state.lesson.LessonRemaining = c.remaining;
  state.lesson.ExercisesSinceReset = c.sinceReset;
  ASSERT_NE(state.resources.ButtonFont, nullptr);
  // 0 Hz is no detection, so only the lesson counts shape the bar.
  Sing(0.0f, 0);
  EXPECT_EQ(state.lesson.QualityPercent, c.quality);

  const uint32_t fill = Rgb(0, 0, 155);
  const uint32_t white = Rgb(255, 255, 255);
  const uint32_t dark = Rgb(1, 1, 1);
  // Row 133 lies above the label.
  EXPECT_EQ(Px(20, 133), dark);
  EXPECT_EQ(Px(21, 133), dark);
  // The fill covers rows 132..167 and columns 22..lastFillColumn; with no fill, column 22 shows
  // the white inner area.
  if (c.lastFillColumn >= 22) {
    EXPECT_EQ(Px(22, 133), fill);
    EXPECT_EQ(Px(c.lastFillColumn, 133), fill);
    EXPECT_EQ(Px(c.lastFillColumn, 167), fill);
    EXPECT_EQ(Px(c.lastFillColumn, 132), fill);
    EXPECT_NE(Px(c.lastFillColumn + 1, 133), fill);
  } else {
    EXPECT_EQ(Px(22, 133), white);
  }
  // The white area ends at column 317 and the frame at 318; at 120 percent the fill runs past
  // both.
  if (c.lastFillColumn < 317) {
    EXPECT_EQ(Px(317, 133), white);
  }
  if (c.lastFillColumn < 318) {
    EXPECT_EQ(Px(318, 133), dark);
  }
  EXPECT_EQ(Px(170, 130), dark);
  EXPECT_EQ(Px(170, 169), dark);

  // The whole bar with its label, drawn by hand.
  auto reference = ReferenceCanvas();
  reference->SetDrawColour(1, 1, 1);
  reference->FillRect(20, 130, 300, 40);
  reference->SetDrawColour(255, 255, 255);
  reference->FillRect(22, 132, 296, 36);
  reference->SetDrawColour(0, 0, 155);
  // The fill is 296 × quality / 100 wide and ends at column 21 plus that width rounded: 8.88
  // covers 22..30 and 150.96 covers 22..172; a width of 0 draws nothing.
  reference->FillRect(22, 132, static_cast<float>(c.lastFillColumn - 21), 36);
  reference->SelectFont(state.resources.ButtonFont.get());
  reference->SetDrawColour(static_cast<int>(c.labelColour >> 16),
                           static_cast<int>((c.labelColour >> 8) & 0xFF),
                           static_cast<int>(c.labelColour & 0xFF));
  // Label is the integer quality with a percent sign, centred on labelX and on row 150 with
  // integer halving.
  const Text label = StringFromInt(static_cast<int32_t>(c.quality)) + u"%";
  reference->DrawTextAt(label,
                        static_cast<float>(c.labelX - reference->MeasureTextWidth(label) / 2),
                        static_cast<float>(150 - reference->FontHeightPx() / 2));
  // Only rows 120..179, the bar and its label, are compared.
  testing::ExpectSameRegion(canvas, *reference, 0, 120, canvas.Width() - 1, 179);
  // Confirms that the label colour actually appears, so a missing label cannot pass.
  EXPECT_GT(CountColour(canvas, 20, 130, 400, 170, c.labelColour), 0);
}

// Widths in the comments are 296 × quality / 100.
INSTANTIATE_TEST_SUITE_P(
    Qualities, QualityBarTest,
    ::testing::Values(BarCase{9, 9, 0, 0.0f, 21, 170, Rgb(1, 1, 155)},
                      BarCase{9, 9, 3, 3.0f, 30, 174, Rgb(1, 1, 155)},          // 8.88 wide
                      BarCase{100, 51, 0, 49.0f, 166, 243, Rgb(1, 1, 155)},     // 145.04 wide
                      BarCase{100, 50, 0, 50.0f, 169, 95, Rgb(155, 155, 255)},  // 148 wide
                      BarCase{100, 49, 0, 51.0f, 172, 96, Rgb(155, 155, 255)},  // 150.96 wide
                      BarCase{9, 0, 0, 100.0f, 317, 170, Rgb(155, 155, 255)},   // fills exactly
                      BarCase{100, 41, 61, 120.0f, 376, 200, Rgb(155, 155, 255)}),
    [](const ::testing::TestParamInfo<BarCase>& info) {
      const BarCase& c = info.param;
      return ::tralindo::testing::CaseName("quality", c.quality);
    });  // 355.2 wide

TEST_F(ExerciseScreenTest, ButtonsAreDrawnLastOverTheRestOfTheScreen) {
  // A solid 126 × 69 image makes every pixel inside a button's rectangle show one colour when
  // buttons are painted after everything else; the first button covers columns 20..145.
  state.resources.ButtonImage = testing::SolidImage(126, 69, 10, 200, 30);
  state.Buttons[1] = KnopfType::Create(1, 20, 130, u"", 0, 1);
  state.Buttons[2] = KnopfType::Create(2, 200, 500, u"", 0, 1);
  state.Buttons[3] = KnopfType::Create(3, 100, 630, u"", 0, 1);
  Sing(440.0f, 9);
  const uint32_t image = Rgb(10, 200, 30);
  EXPECT_EQ(Px(21, 131), image);   // over the quality bar's frame
  EXPECT_EQ(Px(145, 165), image);  // over its background
  EXPECT_EQ(Px(260, 530), image);  // over the frequency window
  EXPECT_EQ(Px(150, 690), image);  // over the note window
  EXPECT_NE(Px(146, 160), image);  // beside the first button
}

}  // namespace
}  // namespace tralindo
