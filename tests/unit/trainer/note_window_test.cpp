#include "trainer/note_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/param_names.h"
#include "support/screen_fixture.h"
#include "trainer/language.h"
#include "trainer/screen_text.h"

namespace tralindo {
namespace {

using testing::ColourName;
using testing::CountColour;

constexpr uint32_t kDark = Rgb(1, 1, 1);
constexpr uint32_t kWhite = Rgb(255, 255, 255);
constexpr uint32_t kBlue = Rgb(155, 222, 255);
constexpr uint32_t kGreen = Rgb(155, 255, 122);
constexpr uint32_t kStrip = Rgb(109, 184, 203);
constexpr uint32_t kRangeBar = Rgb(56, 136, 156);
constexpr uint32_t kArrowUp = Rgb(200, 40, 40);
constexpr uint32_t kArrowDown = Rgb(40, 40, 200);

struct NoteWindowTest : testing::ScreenFixture {
  void SetUp() override {
    ScreenFixture::SetUp();
    state.resources.ArrowUpImage = testing::SolidImage(81, 43, 200, 40, 40);
    state.resources.ArrowDownImage = testing::SolidImage(79, 52, 40, 40, 200);
  }
  void Exercise(int32_t firstTone, int32_t interval, int32_t direction, int32_t target) {
    state.exercise.FirstTone = firstTone;
    state.exercise.Interval = interval;
    state.exercise.Direction = direction;
    state.exercise.TargetPitchClass = target;
  }
  // Inner colour of head i: a pixel inside its inner oval, above the stroke.
  uint32_t Head(int i, int spacing) const { return Px(50 + i * spacing + 11, 720 - 7 * i + 4); }
  int ArrowPixels() const {
    return CountColour(canvas, 0, 585, 659, 759, kArrowUp) +
           CountColour(canvas, 0, 585, 659, 759, kArrowDown);
  }
};

TEST_F(NoteWindowTest, PanelIsWhiteWithATwoPixelDarkBorder) {
  DrawNoteWindow(state, canvas, Translation());
  EXPECT_EQ(Px(20, 744), kDark);
  EXPECT_EQ(Px(21, 743), kDark);
  EXPECT_EQ(Px(619, 744), kDark);
  EXPECT_EQ(Px(618, 743), kDark);
  EXPECT_EQ(Px(22, 742), kWhite);
  EXPECT_EQ(Px(617, 742), kWhite);
  EXPECT_EQ(Px(617, 627), kWhite);
  EXPECT_EQ(Px(19, 700), Rgb(109, 184, 203));
  EXPECT_EQ(Px(620, 700), Rgb(109, 184, 203));
  EXPECT_EQ(Px(300, 745), Rgb(109, 184, 203));
  // The strip, drawn afterwards, covers y 585..624 but not the border rows.
  EXPECT_EQ(Px(617, 625), kDark);
  EXPECT_EQ(Px(617, 624), kStrip);
}

TEST_F(NoteWindowTest, StaffHasFiveLinesFourteenPixelsApart) {
  DrawNoteWindow(state, canvas, Translation());
  for (int k = 0; k <= 4; ++k) {
    const int y = 713 - 14 * k;
    SCOPED_TRACE(y);
    EXPECT_EQ(Px(35, y), kDark);
    EXPECT_EQ(Px(604, y), kDark);
    EXPECT_EQ(Px(34, y), kWhite);
    EXPECT_EQ(Px(605, y), kWhite);
    EXPECT_EQ(Px(200, y - 1), kWhite);
    EXPECT_EQ(Px(200, y + 1), kWhite);
  }
}

TEST_F(NoteWindowTest, StartLessonShowsThreeHeadsAndNoArrow) {
  // ToneCount 2, MaxInterval 0: steps 2, spacing 250; a prime on the key note.
  Exercise(0, 0, 1, 0);
  DrawNoteWindow(state, canvas, Translation());
  const int xs[3] = {50, 300, 550};
  const int ys[3] = {720, 713, 706};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const int x = xs[i];
    const int y = ys[i];
    EXPECT_EQ(Px(x + 11, y), kDark);       // outline top
    EXPECT_EQ(Px(x + 11, y + 14), kDark);  // outline bottom
    EXPECT_EQ(Px(x, y + 7), kDark);        // outline left end
    EXPECT_NE(Px(x + 11, y - 1), kDark);
    EXPECT_NE(Px(x + 11, y + 15), kDark);
    EXPECT_EQ(Px(x + 11, y + 2), i == 0 ? kBlue : kWhite);  // only the played tone coloured
    // A stroke through the even heads: x - 5 .. x + 28 on row y + 7.
    const bool stroke = i % 2 == 0;
    EXPECT_EQ(Px(x - 5, y + 7) == kDark, stroke);
    EXPECT_EQ(Px(x + 28, y + 7) == kDark, stroke);
    if (y + 7 == 727) {  // a ledger stroke, off the staff: its ends show
      EXPECT_NE(Px(x - 6, y + 7), kDark);
      EXPECT_NE(Px(x + 29, y + 7), kDark);
    }
  }
  EXPECT_EQ(Px(311, 720), kWhite) << "head 1 has no stroke";
  EXPECT_EQ(ArrowPixels(), 0);
  // The stroke of step 13 lies far outside the window: row 639 of the panel is white.
  EXPECT_EQ(CountColour(canvas, 22, 639, 617, 639, kDark), 0);
}

TEST_F(NoteWindowTest, UpwardMajorThirdColoursBothHeadsAndPlacesTheArrowMidway) {
  state.lesson.MaxInterval = 4;  // steps 4, spacing 125
  Exercise(0, 4, 1, 4);
  DrawNoteWindow(state, canvas, Translation());
  EXPECT_EQ(Head(0, 125), kBlue);
  EXPECT_EQ(Head(1, 125), kWhite);
  EXPECT_EQ(Head(2, 125), kGreen);
  EXPECT_EQ(Head(3, 125), kWhite);
  EXPECT_EQ(Head(4, 125), kWhite);
  // Arrow up at (145, 665), 81 by 43.
  EXPECT_EQ(Px(145, 665), kArrowUp);
  EXPECT_EQ(Px(225, 707), kArrowUp);
  EXPECT_NE(Px(144, 665), kArrowUp);
  EXPECT_NE(Px(145, 664), kArrowUp);
  EXPECT_NE(Px(226, 690), kArrowUp);
  EXPECT_EQ(CountColour(canvas, 0, 0, 659, 759, kArrowDown), 0);
  // The staff is drawn over the arrow.
  EXPECT_EQ(Px(180, 671), kDark);
}

TEST_F(NoteWindowTest, DownwardExerciseShowsTheDownArrowAndColoursTheUpperToneBlue) {
  state.lesson.MaxInterval = 4;
  // Played the third e (4), sung the key note c: first degree 2, target degree 0.
  Exercise(4, 4, 0, 0);
  DrawNoteWindow(state, canvas, Translation());
  EXPECT_EQ(Head(0, 125), kGreen);
  EXPECT_EQ(Head(2, 125), kBlue);
  EXPECT_EQ(Px(145, 665), kArrowDown);
  EXPECT_EQ(Px(223, 665), kArrowDown);
  EXPECT_NE(Px(224, 665), kArrowDown);
  EXPECT_EQ(CountColour(canvas, 0, 0, 659, 759, kArrowUp), 0);
}

TEST_F(NoteWindowTest, ArrowMidpointIsAFractionOfTheSpacing) {
  // Steps 7, spacing 71; from step 0 up to step 1: x = 20 + 0.5 x 71 = 55.5.
  state.lesson.ToneCount = 3;
  state.lesson.MaxInterval = 7;  // interval class 4: steps 7
  Exercise(0, 2, 1, 2);
  DrawNoteWindow(state, canvas, Translation());
  EXPECT_EQ(Px(55, 665), kArrowUp);
  EXPECT_NE(Px(54, 665), kArrowUp);
}

TEST_F(NoteWindowTest, PauseShowsThePlainScale) {
  state.lesson.MaxInterval = 4;
  Exercise(0, 4, 1, 4);
  state.phase.ShowScalePhase = 1;
  DrawNoteWindow(state, canvas, Translation());
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(Head(i, 125), kWhite) << i;
  EXPECT_EQ(ArrowPixels(), 0);
}

TEST_F(NoteWindowTest, ToneOfTheSecondOctaveIsColouredAtItsFirstOctaveDegree) {
  // ToneCount 5, MaxInterval 4: steps 7, spacing 71. Up a minor third from
  // a (step 5) to c' (12 semitones): the target is head 0, not head 7.
  state.lesson.ToneCount = 5;
  state.lesson.MaxInterval = 4;
  Exercise(9, 3, 1, 0);
  DrawNoteWindow(state, canvas, Translation());
  EXPECT_EQ(Head(5, 71), kBlue);
  EXPECT_EQ(Head(0, 71), kGreen);
  EXPECT_EQ(Head(7, 71), kWhite);
  // Arrow midway between heads 5 and 0: x = 20 + 2.5 x 71 = 197.5.
  EXPECT_EQ(Px(197, 665), kArrowUp);
  EXPECT_NE(Px(196, 665), kArrowUp);
}

TEST_F(NoteWindowTest, DegreesFollowTheKeyNote) {
  // Key d (2): played a (9, degree 4), sung d' downward... here upward from
  // e (4, degree 1) a fourth to a (9, degree 4).
  state.voice.KeyNote = 2;
  state.lesson.ToneCount = 5;
  state.lesson.MaxInterval = 5;  // class 3: steps 8, spacing 62
  Exercise(4, 5, 1, 9);
  DrawNoteWindow(state, canvas, Translation());
  EXPECT_EQ(Head(1, 62), kBlue);
  EXPECT_EQ(Head(4, 62), kGreen);
  EXPECT_EQ(Head(0, 62), kWhite);
}

struct StepStrokeCase {
  int32_t toneCount;
  int32_t maxInterval;
  int from;  // first column of the stroke on row 639; -1: not in the window
};

class StepThirteenStrokeTest : public NoteWindowTest,
                               public ::testing::WithParamInterface<StepStrokeCase> {};

TEST_P(StepThirteenStrokeTest, LiesAtTheHorizontalPlaceOfStepThirteen) {
  const StepStrokeCase c = GetParam();
  state.lesson.ToneCount = c.toneCount;
  state.lesson.MaxInterval = c.maxInterval;
  Exercise(0, 0, 1, 0);
  state.phase.ShowScalePhase = 1;
  DrawNoteWindow(state, canvas, Translation());
  // Row 639 beside the panel's border columns 618..619.
  const int strokePixels = CountColour(canvas, 22, 639, 617, 639, kDark) +
                           CountColour(canvas, 620, 639, 659, 639, kDark);
  if (c.from < 0) {
    EXPECT_EQ(strokePixels, 0);
    return;
  }
  const int to = std::min(c.from + 33, 659);
  EXPECT_EQ(Px(c.from, 639), kDark);
  EXPECT_EQ(Px(to, 639), kDark);
  EXPECT_NE(Px(c.from - 1, 639), kDark);
  EXPECT_NE(Px(c.from + 34, 639), kDark);
  EXPECT_EQ(CountColour(canvas, c.from, 639, to, 639, kDark), to - c.from + 1);
}

INSTANTIATE_TEST_SUITE_P(Steps, StepThirteenStrokeTest,
                         ::testing::Values(StepStrokeCase{6, 12, 539},  // 13 steps, spacing 38
                                           StepStrokeCase{7, 12, 500},  // 14 steps, spacing 35
                                           StepStrokeCase{
                                               4, 12, 630},  // 11 steps, spacing 45, clipped at 659
                                           StepStrokeCase{5, 7, -1}),
                         [](const ::testing::TestParamInfo<StepStrokeCase>& info) {
                           const StepStrokeCase& c = info.param;
                           return ::tralindo::testing::CaseName("tones", c.toneCount,
                                                                "max_interval", c.maxInterval);
                         });  // 9 steps: beyond the window

// ---- Voice-range strip -----------------------------------------------------

TEST_F(NoteWindowTest, StripShowsTheRangeBarFromTheSlider) {
  state.resources.SliderImage = nullptr;
  state.resources.ScaleImage = nullptr;
  DrawVoiceRange(state, canvas, Translation(), 192);
  // Start range: ScaleSemitone[2] = 4 plus MaxInterval 0 plus 1: five cells.
  EXPECT_EQ(Px(212, 608), kRangeBar);
  EXPECT_EQ(Px(291, 608), kRangeBar);
  EXPECT_EQ(Px(211, 608), kStrip);
  EXPECT_EQ(Px(292, 608), kStrip);
  EXPECT_EQ(Px(250, 593), kRangeBar);
  EXPECT_EQ(Px(250, 592), kStrip);
  EXPECT_EQ(Px(212, 616), kRangeBar);
  EXPECT_EQ(Px(212, 617), kStrip);
  EXPECT_EQ(Px(19, 600), Rgb(109, 184, 203));  // the clear colour, outside the strip
}

TEST_F(NoteWindowTest, WiderRangeRunsPastTheStripsRightEdge) {
  state.resources.SliderImage = nullptr;
  state.resources.ScaleImage = nullptr;
  state.lesson.ToneCount = 7;
  state.lesson.MaxInterval = 12;  // (12 + 12 + 1) x 16 = 400 pixels from x 404
  canvas.SetClearColour(0, 0, 0);
  canvas.ClearBackBuffer();
  DrawVoiceRange(state, canvas, Translation(), 384);
  EXPECT_EQ(Px(404, 608), kRangeBar);
  EXPECT_EQ(Px(659, 608), kRangeBar);
  EXPECT_EQ(Px(620, 593), kRangeBar);
  EXPECT_EQ(Px(621, 585), Rgb(0, 0, 0));
}

TEST_F(NoteWindowTest, KnobAndScalePictureAreDrawnLastAndUntinted) {
  state.resources.SliderImage = testing::SolidImage(16, 36, 250, 100, 0);
  state.resources.ScaleImage = testing::SolidImage(600, 6, 0, 100, 250);
  DrawVoiceRange(state, canvas, Translation(), 384);
  const uint32_t knob = Rgb(250, 100, 0);
  const uint32_t scale = Rgb(0, 100, 250);
  EXPECT_EQ(Px(406, 585), knob);
  EXPECT_EQ(Px(421, 620), knob);
  EXPECT_NE(Px(405, 600), knob);
  EXPECT_NE(Px(422, 600), knob);
  EXPECT_NE(Px(410, 621), knob);
  EXPECT_EQ(Px(20, 600), scale);
  EXPECT_EQ(Px(619, 605), scale);
  EXPECT_EQ(Px(30, 603), scale) << "the scale picture lies over the ticks";
  EXPECT_NE(Px(100, 606), scale);
  EXPECT_EQ(canvas.SelectedFont(), state.resources.SmallFont.get());
}

TEST_F(NoteWindowTest, ThirtySevenTicks) {
  state.resources.SliderImage = nullptr;
  state.resources.ScaleImage = nullptr;
  DrawVoiceRange(state, canvas, Translation(), 0);
  int ticks = 0;
  for (int x = 20; x <= 619; ++x) {
    if (Px(x, 606) == kDark) {
      ++ticks;
      EXPECT_EQ((x - 30) % 16, 0) << x;
      EXPECT_EQ(Px(x, 598), kDark);
      EXPECT_EQ(Px(x, 612), kDark);
    }
  }
  EXPECT_EQ(ticks, 37);
  EXPECT_EQ(Px(30, 606), kDark);
  EXPECT_EQ(Px(606, 606), kDark);
}

// The labels of the strip, each compared with the text drawn alone by
// DrawTextCentered on the strip's colour: full-coverage ink is the label's.
struct StripTextCase {
  Text text;
  int x;
  int y;
  int halfWidth;  // of the compared box
};

class StripTextTest : public NoteWindowTest, public ::testing::WithParamInterface<StripTextCase> {};

TEST_P(StripTextTest, StandsCentredAtItsPlace) {
  const StripTextCase c = GetParam();
  ASSERT_NE(state.resources.SmallFont, nullptr);
  state.resources.SliderImage = nullptr;
  state.resources.ScaleImage = nullptr;
  DrawVoiceRange(state, canvas, Translation(), 192);

  // The labels without a font: the pixels that differ are the labels' ink.
  ProgramState bareState = state;
  bareState.resources.SmallFont = nullptr;
  const auto bare = ReferenceCanvas();
  DrawVoiceRange(bareState, *bare, Translation(), 192);

  // The single label alone on the strip's colour.
  const auto ref = ReferenceCanvas();
  ref->SetDrawColour(1, 1, 1);
  ref->SelectFont(state.resources.SmallFont.get());
  DrawTextCentered(*ref, c.text, c.x, c.y);

  int ink = 0;
  int mismatches = 0;
  for (int y = c.y - 9; y <= c.y + 9; ++y) {
    for (int x = c.x - c.halfWidth; x <= c.x + c.halfWidth; ++x) {
      const bool expected = ref->PixelAt(x, y) != kStrip;
      const bool actual = Px(x, y) != bare->PixelAt(x, y);
      ink += expected ? 1 : 0;
      if (expected != actual && ++mismatches <= 5) {
        ADD_FAILURE() << "ink differs at (" << x << ", " << y << ")";
      }
    }
  }
  EXPECT_GT(ink, 5);
  EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Names, StripTextTest,
    ::testing::Values(StripTextCase{u"C", 30, 620, 6}, StripTextCase{u"D", 62, 620, 6},
                      StripTextCase{u"H", 206, 620, 6}, StripTextCase{u"c", 222, 620, 6},
                      StripTextCase{u"f", 302, 620, 5}, StripTextCase{u"c'", 414, 620, 6},
                      StripTextCase{u"h'", 590, 620, 6}, StripTextCase{u"c''", 606, 620, 6},
                      StripTextCase{u"...Bass...", 120, 590, 38},
                      StripTextCase{u"...Tenor...", 220, 590, 38},
                      StripTextCase{u"...Alt...", 320, 590, 38},
                      StripTextCase{u"...Sopran...", 420, 590, 38}),
    [](const ::testing::TestParamInfo<StripTextCase>& info) {
      const StripTextCase& c = info.param;
      return ::tralindo::testing::CaseName(c.text);
    });

TEST_F(NoteWindowTest, TwentyTwoNamesAtTheWhiteKeysOnly) {
  ASSERT_NE(state.resources.SmallFont, nullptr);
  state.resources.SliderImage = nullptr;
  state.resources.ScaleImage = nullptr;
  DrawVoiceRange(state, canvas, Translation(), 600);  // the range bar beyond the strip
  // Ink of names lies in rows 614..624 (below the ticks); a column of a
  // black key's position carries none.
  int named = 0;
  for (int i = 0; i <= 36; ++i) {
    const int x = 30 + 16 * i;
    const int p = i % 12;
    const bool white = p == 0 || p == 2 || p == 4 || p == 5 || p == 7 || p == 9 || p == 11;
    int ink = 0;
    for (int y = 614; y <= 624; ++y) {
      for (int dx = -2; dx <= 2; ++dx) ink += Px(x + dx, y) != kStrip ? 1 : 0;
    }
    if (white) ++named;
    EXPECT_EQ(ink > 0, white) << "position " << i;
  }
  EXPECT_EQ(named, 22);
}

TEST_F(NoteWindowTest, VoiceNamesGoThroughTranslation) {
  state.resources.SliderImage = nullptr;
  state.resources.ScaleImage = nullptr;
  // The labels are the translations of the German names in dots.
  const Text bass = u"..." + Translate(state, platform, u"Bass") + u"...";
  const auto ref = ReferenceCanvas();
  ref->SetDrawColour(1, 1, 1);
  ref->SelectFont(state.resources.SmallFont.get());
  DrawTextCentered(*ref, bass, 120, 590);
  DrawVoiceRange(state, canvas, Translation(), 384);
  // Rows 585..592 above the range bar: only the label's ink differs from the strip.
  testing::ExpectSameRegion(canvas, *ref, 60, 585, 180, 592);
}

}  // namespace
}  // namespace tralindo
