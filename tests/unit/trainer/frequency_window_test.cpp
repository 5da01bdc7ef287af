/*
 * Checks DrawDeviationMeter, the frequency window drawn into the fixture's canvas from the shared
 * state and one deviation value, with 999 meaning none. Tests read pixels at fixed coordinates for
 * the result-coloured background, grid and bold lines, scale labels, the outlined bar-and-oval
 * marker, the trail of earlier deviations and the eleven progress bars, and some also read back
 * the DeviationTrail the call updates. Several tests draw twice, first as a baseline, and compare
 * the canvases so that only the part under test matters. Marker and trail heights are measured
 * upward from a zero line at row 380.
 */
#include "trainer/frequency_window.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/param_names.h"
#include "support/screen_fixture.h"

namespace tralindo {
namespace {

using testing::ColourName;
using testing::CountColour;

constexpr uint32_t kDark = Rgb(1, 1, 1);
constexpr uint32_t kWhite = Rgb(255, 255, 255);
constexpr uint32_t kGreen = Rgb(0, 255, 0);
constexpr uint32_t kGrid = Rgb(199, 199, 199);

struct FrequencyWindowTest : testing::ScreenFixture {
  void Draw(float deviation) { DrawDeviationMeter(state, canvas, deviation); }
};

// ---- Background -------------------------------------------------------

struct BackgroundCase {
  // ResultState value; 0, 1 and 2 give white, light red and light green.
  int resultState;
  uint32_t colour;
};

class BackgroundTest : public FrequencyWindowTest,
                       public ::testing::WithParamInterface<BackgroundCase> {};

TEST_P(BackgroundTest, CoversItsRectangleInTheResultColour) {
  state.phase.ResultState = GetParam().resultState;
  // 999 draws no marker, so only the background and the grid are present.
  Draw(999.0f);
  const uint32_t bg = GetParam().colour;
  EXPECT_EQ(Px(22, 182), bg);
  EXPECT_EQ(Px(317, 577), bg);
  EXPECT_EQ(Px(317, 182), bg);
  EXPECT_EQ(Px(22, 577), bg);
  // Nothing of it outside x 22..317, y 182..577: the clear colour stays.
  const uint32_t clear = Rgb(109, 184, 203);
  EXPECT_EQ(Px(21, 300), clear);
  EXPECT_EQ(Px(318, 300), clear);
  EXPECT_EQ(Px(100, 181), clear);
  EXPECT_EQ(Px(100, 578), clear);
}

INSTANTIATE_TEST_SUITE_P(ResultStates, BackgroundTest,
                         ::testing::Values(BackgroundCase{0, Rgb(255, 255, 255)},
                                           BackgroundCase{1, Rgb(255, 155, 155)},
                                           BackgroundCase{2, Rgb(155, 255, 155)}),
                         [](const ::testing::TestParamInfo<BackgroundCase>& info) {
                           const BackgroundCase& c = info.param;
                           return ::tralindo::testing::CaseName("result_state", c.resultState);
                         });

// ---- Grid, bold lines and labels ----------------------------------------

TEST_F(FrequencyWindowTest, GridAndBoldLinesLieAtTheirRows) {
  Draw(999.0f);
  // Horizontal lines lie at rows 290..470, 10 rows apart; those at 300, 340, 380, 420 and 460 are
  // bold and dark.
  for (int i = 0; i <= 18; ++i) {
    const int y = 470 - 10 * i;
    const bool bold = (y - 300) % 40 == 0 && y >= 300 && y <= 460;
    SCOPED_TRACE(y);
    EXPECT_EQ(Px(35, y), kGrid);
    EXPECT_EQ(Px(304, y), bold ? kDark : kGrid);
    EXPECT_EQ(Px(305, y), kWhite);  // 270 wide: columns 35..304
    EXPECT_EQ(Px(34, y), kWhite);
    EXPECT_EQ(Px(70, y), bold ? kDark : kGrid);  // no vertical line at x 70
  }
  // Vertical grid lines lie at x 40..296, 16 columns apart, each spanning rows 285..474.
  for (int i = 0; i <= 16; ++i) {
    const int x = 40 + 16 * i;
    SCOPED_TRACE(x);
    EXPECT_EQ(Px(x, 285), kGrid);
    EXPECT_EQ(Px(x, 474), kGrid);
    EXPECT_EQ(Px(x, 284), kWhite);
    EXPECT_EQ(Px(x, 475), kWhite);
  }
  // The bold lines run from x 65 to 304 and leave the labels' column free.
  EXPECT_EQ(Px(65, 380), kDark);
  EXPECT_EQ(Px(35, 380), kGrid);  // left of them the grid line goes on to x 35
}

TEST_F(FrequencyWindowTest, ScaleLabelsStandAtTheirUnevenHeights) {
  ASSERT_NE(state.resources.SmallFont, nullptr);
  // The window once without a font (no labels) and once with it: the pixels
  // that differ are the labels' ink.
  const auto font = state.resources.SmallFont;
  state.resources.SmallFont = nullptr;
  Draw(999.0f);
  const std::vector<uint32_t> unlabelled = canvas.Pixels();
  state.resources.SmallFont = font;
  Draw(999.0f);

  // Spacing is 20 rows except around zero: +0.5 at 353, +/-0 at 375, -0.5 at 390.
  const std::vector<std::pair<Text, int>> labels = {{u"+2.0", 293}, {u"+1.5", 313}, {u"+1.0", 333},
                                                    {u"+0.5", 353}, {u"+/-0", 375}, {u"-0.5", 390},
                                                    {u"-1.0", 410}, {u"-1.5", 430}, {u"-2.0", 450}};
  auto reference = ReferenceCanvas();
  reference->SetDrawColour(255, 255, 255);
  reference->FillRect(0, 0, 660, 760);
  reference->SetDrawColour(1, 1, 1);
  reference->SelectFont(font.get());
  // The reference draws dark text at x 40 on white, so any non-white pixel counts as ink.
  for (const auto& [text, y] : labels) reference->DrawTextAt(text, 40, static_cast<float>(y));

  int ink = 0;
  int mismatches = 0;
  for (int y = 280; y <= 480; ++y) {
    for (int x = 30; x <= 120; ++x) {
      const bool expected = reference->PixelAt(x, y) != kWhite;
      const bool actual = Px(x, y) != unlabelled[static_cast<size_t>(y * canvas.Width() + x)];
      ink += expected ? 1 : 0;
      // Every mismatch is counted, but only the first five are reported, to keep failure output
      // short.
      if (expected != actual && ++mismatches <= 5) {
        ADD_FAILURE() << "label ink differs at (" << x << ", " << y << ")";
      }
    }
  }
  // At least 180 ink pixels over nine labels, so an empty reference cannot pass.
  EXPECT_GT(ink, 9 * 20);
  EXPECT_EQ(mismatches, 0);
}

// ---- Marker ------------------------------------------------------------

struct MarkerCase {
  // Whole steps from the target; the offset is 0.35 × deviation truncated toward zero, and the
  // product falls just below whole values, so 20 gives 6, 40 gives 13 and -10 gives -3.
  float deviation;
  int offset;  // pixels above the zero line
  // Below 40 steps green is 255 and red is 6 × |deviation| (20 gives 120); from 40 red is 255 and
  // green drops 6 per step (50 gives 195), never below 15.
  uint32_t colour;
};

class MarkerTest : public FrequencyWindowTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(MarkerTest, BarAndOvalStandAtTheOffsetInTheDeviationColour) {
  const MarkerCase c = GetParam();
  // The window without a marker, to check that the pixels around it stay.
  Draw(999.0f);
  const std::vector<uint32_t> without = canvas.Pixels();
  const auto unchanged = [&](int x, int y) {
    return Px(x, y) == without[static_cast<size_t>(y * canvas.Width() + x)];
  };
  Draw(c.deviation);
  // o lifts the whole marker: the bar's centre row is 380 - o.
  const int o = c.offset;
  SCOPED_TRACE(c.deviation);
  // Outlined bar: columns 234..285, rows 378-o .. 382-o; inside 235..284.
  EXPECT_EQ(Px(234, 378 - o), kDark);
  EXPECT_EQ(Px(285, 382 - o), kDark);
  EXPECT_EQ(Px(236, 380 - o), c.colour) << ColourName(Px(236, 380 - o));
  EXPECT_EQ(Px(284, 379 - o), c.colour);
  EXPECT_TRUE(unchanged(236, 377 - o));
  EXPECT_TRUE(unchanged(236, 383 - o));
  EXPECT_TRUE(unchanged(233, 380 - o));
  EXPECT_TRUE(unchanged(286, 380 - o));
  // Outlined oval centred on x 260: dark top row 369-o, colour from 370-o,
  // dark bottom row 390-o; its ends at columns 244 and 275.
  EXPECT_EQ(Px(259, 369 - o), kDark);
  EXPECT_EQ(Px(259, 370 - o), c.colour);
  EXPECT_TRUE(unchanged(259, 368 - o));
  EXPECT_EQ(Px(259, 390 - o), kDark);
  EXPECT_EQ(Px(259, 389 - o), c.colour);
  EXPECT_TRUE(unchanged(259, 391 - o));
  EXPECT_EQ(Px(260, 385 - o), c.colour);
  EXPECT_EQ(Px(244, 380 - o), kDark);
  EXPECT_EQ(Px(275, 380 - o), kDark);
  EXPECT_EQ(Px(243, 380 - o), c.colour);  // the bar beside the oval
  EXPECT_EQ(Px(276, 380 - o), c.colour);
}

INSTANTIATE_TEST_SUITE_P(
    Deviations, MarkerTest,
    ::testing::Values(
        MarkerCase{299.0f, 104, Rgb(255, 15, 0)}, MarkerCase{-299.0f, -104, Rgb(255, 15, 0)},
        MarkerCase{20.0f, 6, Rgb(120, 255, 0)}, MarkerCase{-20.0f, -6, Rgb(120, 255, 0)},
        MarkerCase{3.0f, 1, Rgb(18, 255, 0)}, MarkerCase{-1.0f, 0, Rgb(6, 255, 0)},
        MarkerCase{-10.0f, -3, Rgb(60, 255, 0)}, MarkerCase{-12.0f, -4, Rgb(72, 255, 0)},
        MarkerCase{39.0f, 13, Rgb(234, 255, 0)}, MarkerCase{40.0f, 13, Rgb(255, 255, 0)},
        MarkerCase{80.0f, 27, Rgb(255, 15, 0)}, MarkerCase{250.0f, 87, Rgb(255, 15, 0)}),
    [](const ::testing::TestParamInfo<MarkerCase>& info) {
      const MarkerCase& c = info.param;
      return ::tralindo::testing::CaseName("deviation", c.deviation);
    });

class NoMarkerTest : public FrequencyWindowTest, public ::testing::WithParamInterface<float> {};

// Deviations of 300 or more in size, and 999, draw no marker; even while listening the trail stays
// as it is, and only bar 0 of the progress bars is lit.
TEST_P(NoMarkerTest, FarOrMissingDeviationDrawsNoMarkerAndLeavesTheTrail) {
  state.phase.Listening = 1;
  state.detection.DeviationTrail[19] = 10;
  state.detection.DeviationTrail[20] = 12;
  const std::vector<int32_t> before = state.detection.DeviationTrail;
  state.exercise.TargetPitchClass = 4;
  state.detection.PitchClassTallies[4] = 15;
  Draw(GetParam());
  EXPECT_EQ(state.detection.DeviationTrail, before);
  // No marker colour anywhere on the marker's column band.
  EXPECT_EQ(Px(260, 385), kWhite);
  // Five bold lines across the 52 columns 234..285 give 260 dark pixels.
  EXPECT_EQ(CountColour(canvas, 234, 285, 285, 577, kDark), 5 * 52)
      << "only the bold lines are dark there";
  // Only bar 0 lit whatever the counter.
  EXPECT_EQ(Px(51, 221), kGreen);
  // Bars stand 25 columns apart from x 40, so x 51 lies inside each.
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(Px(51 + 25 * i, 221), kWhite) << i;
}

INSTANTIATE_TEST_SUITE_P(Skipped, NoMarkerTest, ::testing::Values(999.0f, 300.0f, -300.0f, 372.0f),
                         ::tralindo::testing::ParamName());

// ---- Trail -------------------------------------------------------------

TEST_F(FrequencyWindowTest, NegativeTrailEntriesDrawABandBelowTheZeroLine) {
  state.phase.Listening = 0;
  state.detection.DeviationTrail[18] = -100;
  state.detection.DeviationTrail[19] = -100;
  // With Listening off, only entry 20 takes the 50, so entries 18 and 19 keep -100.
  Draw(50.0f);
  // 0.35 x -100 truncates to -34: rows 412..414, columns 225..233.
  const uint32_t red = Rgb(255, 15, 0);
  // Segment i fills columns 35 + 10i to 43 + 10i; for i = 19 that is 225..233, nine columns by
  // three rows (378 + 34 to 380 + 34).
  EXPECT_EQ(CountColour(canvas, 225, 412, 233, 414, red), 27);
  EXPECT_NE(Px(224, 413), red);
  EXPECT_NE(Px(234, 413), red);
  EXPECT_NE(Px(229, 411), red);
  EXPECT_NE(Px(229, 415), red);
  // Only one segment: its neighbour to the left has a 999 end.
  EXPECT_EQ(CountColour(canvas, 22, 182, 233, 577, red), 27);
}

TEST_F(FrequencyWindowTest, WithoutListeningOnlyTheNewestEntryChanges) {
  state.phase.Listening = 0;
  std::vector<int32_t>& trail = state.detection.DeviationTrail;
  // Entries 0, 5, ..., 100; only entry 20 may change, to 50, which is 50.7 truncated.
  for (int i = 0; i <= 20; ++i) trail[i] = 5 * i;
  std::vector<int32_t> expected = trail;
  expected[20] = 50;
  Draw(50.7f);
  EXPECT_EQ(trail, expected);
  // The marker is at the new height (o = 17) and the band of entries 18 and
  // 19 (90 and 95, offsets 31 and 33) is drawn where they stand.
  EXPECT_EQ(Px(236, 380 - 17), Rgb(255, 195, 0));
  // The band starts at its left column on entry 18's top row and ends at its right column on entry
  // 19's bottom row.
  EXPECT_EQ(Px(225, 378 - 31), Rgb(255, 15, 0));
  EXPECT_EQ(Px(233, 380 - 33), Rgb(255, 15, 0));
}

TEST_F(FrequencyWindowTest, WhileListeningTheTrailMovesOnAndGrowsOneSegmentPerRedraw) {
  state.phase.Listening = 1;
  std::vector<int32_t>& trail = state.detection.DeviationTrail;
  const uint32_t colour = Rgb(255, 195, 0);  // 50 steps
  // On an empty trail entry 20 takes the deviation and it also lands in 19, while 18 keeps 999; a
  // segment needs both ends set, so none is drawn yet.
  Draw(50.0f);
  EXPECT_EQ(trail[20], 50);
  EXPECT_EQ(trail[19], 50);
  EXPECT_EQ(trail[18], 999);
  EXPECT_EQ(CountColour(canvas, 35, 182, 233, 577, colour), 0);

  // Each listening redraw moves the entries one place toward index 0 and puts the new value in
  // both 19 and 20.
  Draw(-30.0f);
  EXPECT_EQ(trail[18], 50);
  EXPECT_EQ(trail[19], -30);
  EXPECT_EQ(trail[20], -30);
  // One band from (225, 378 - 17) to (233, 378 + 10), coloured by entry 19.
  const uint32_t green = Rgb(180, 255, 0);
  EXPECT_EQ(Px(225, 361), green);
  EXPECT_EQ(Px(233, 388), green);
  EXPECT_EQ(Px(233, 390), green);
  EXPECT_EQ(CountColour(canvas, 35, 182, 224, 577, green), 0);

  // Thirty more redraws fill all 21 entries with -30.
  for (int k = 0; k < 30; ++k) Draw(-30.0f);
  // Entries 0..19 filled; segments for i = 2..19, from x 55 to 233.
  for (int i = 0; i <= 20; ++i) EXPECT_EQ(trail[i], -30) << i;
  EXPECT_EQ(Px(55, 388), green);
  EXPECT_EQ(Px(63, 390), green);
  EXPECT_NE(Px(54, 388), green);
  EXPECT_NE(Px(45, 388), green);  // entry 0 and 1 make no segment of their own
}

// ---- Progress bars -------------------------------------------------------

struct ProgressCase {
  float deviation;
  // Tally of the target class (7); zero or negative lights only bar 0, and above 10 lights every
  // bar.
  int32_t counter;
  int lit;  // highest green bar
};

class ProgressTest : public FrequencyWindowTest,
                     public ::testing::WithParamInterface<ProgressCase> {};

// Bar 0 is green whatever the counter; with a marker, bars 1..counter light up to bar 10 at most,
// and with 999 only bar 0 is lit.
TEST_P(ProgressTest, BarsLightUpToTheTargetsCounter) {
  const ProgressCase c = GetParam();
  state.exercise.TargetPitchClass = 7;
  state.detection.PitchClassTallies[7] = c.counter;
  state.detection.PitchClassTallies[6] = 10;  // another class's counter is ignored
  Draw(c.deviation);
  // Heights in rows above the base row 220.
  const int heights[11] = {0, 1, 2, 5, 8, 11, 14, 18, 22, 27, 31};
  for (int i = 0; i <= 10; ++i) {
    SCOPED_TRACE(i);
    const int h = heights[i];
    const int left = 40 + 25 * i;
    const uint32_t fill = i <= c.lit ? kGreen : kWhite;
    // Outline: columns left..left+22, rows 220-h..222.
    EXPECT_EQ(Px(left, 220 - h), kDark);
    EXPECT_EQ(Px(left + 22, 222), kDark);
    EXPECT_NE(Px(left + 11, 219 - h), kDark);
    EXPECT_NE(Px(left + 23, 222), kDark);
    EXPECT_NE(Px(left + 11, 223), kDark);
    // Fill: columns left+1..left+21, rows 221-h..221.
    EXPECT_EQ(Px(left + 1, 221 - h), fill);
    EXPECT_EQ(Px(left + 21, 221), fill);
    // Inside the outline, only the 21 fill columns over h + 1 rows carry the fill colour.
    EXPECT_EQ(CountColour(canvas, left, 220 - h, left + 22, 222, fill), 21 * (h + 1));
  }
}

INSTANTIATE_TEST_SUITE_P(Counters, ProgressTest,
                         ::testing::Values(ProgressCase{20.0f, 3, 3}, ProgressCase{20.0f, 15, 10},
                                           ProgressCase{999.0f, 3, 0}, ProgressCase{999.0f, 15, 0},
                                           ProgressCase{-5.0f, 0, 0}, ProgressCase{-5.0f, -2, 0}),
                         [](const ::testing::TestParamInfo<ProgressCase>& info) {
                           const ProgressCase& c = info.param;
                           return ::tralindo::testing::CaseName("deviation", c.deviation, "counter",
                                                                c.counter);
                         });

}  // namespace
}  // namespace tralindo
