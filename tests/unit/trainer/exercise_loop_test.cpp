/*
 * Checks RunExercise, the per-frame loop of one exercise, by recording a Turn each time a frame is
 * presented. Listening lasts until a tally of 9 on the target or the 25-second deadline, then
 * comes feedback (ResultState 2 on success, 1 on failure, which also plays a scale figure), then a
 * pause with ShowScalePhase 1. The fixture presents frames of 16 ms, counts capture queries and
 * lets a per-turn script change tallies or the slider between turns, so each test places its event
 * at a known turn. Clock readings near the wrap check the timing across it. The last tests compare
 * DrawSpacedText and DrawScreenHeader with letters and images drawn one by one on a reference
 * canvas.
 */
#include "trainer/exercise_loop.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "support/exercise_fixture.h"
#include "support/param_names.h"
#include "trainer/knopf_type.h"
#include "trainer/lesson.h"
#include "trainer/screen_text.h"
#include "trainer/tone_queue.h"

namespace tralindo {
namespace {

// What one turn of the loop left behind, seen when its frame is presented.
struct Turn {
  // Presenting has already moved the clock on by a frame when this is taken, so Record subtracts
  // kFrameMs.
  int32_t start;  // clock reading at the start of the turn
  int32_t listening;
  int32_t resultState;
  int32_t showScalePhase;
  // True when the canvas generation changed since the previous present, that is, when this turn
  // drew something.
  bool redrawn;
  int captures;  // captures so far
  // Size of the fake audio library's call log, where capture start and stop appear.
  size_t alCalls;
  size_t tonesPlayed;
  float newestFrequency;
  // Aktiv of button 2; replayAktiv holds button 4.
  int32_t firstToneAktiv;
  int32_t replayAktiv;
};

constexpr int32_t kFrameMs = 16;
constexpr int32_t kTarget = 2;

class ExerciseLoopTest : public testing::ExerciseFixture {
 protected:
  void SetUp() override {
    ExerciseFixture::SetUp();
    // A prime on d, upward: row 1, column 0 of the start lesson.
    ExerciseState& ex = state.exercise;
    ex.Direction = 1;
    ex.LowerTone = 2;
    ex.UpperTone = 2;
    ex.Interval = 0;
    ex.FirstTone = 2;
    ex.TargetPitchClass = kTarget;
    ex.PreviousTarget = kTarget;
    state.detection.FrequencyHistory[100] = 0.0f;
    // Every capture query is counted, so captures can be compared with the 208 ms redraw schedule.
    fake.al.onQuery = [this] { ++captures; };
    fake.display.frameMs = kFrameMs;
    fake.display.onPresent = [this] { Record(); };
  }

  void Record() {
    const uint64_t generation = canvas.Generation();
    turns.push_back(Turn{ClockAdd(fake.clock.now, -kFrameMs), state.phase.Listening,
                         state.phase.ResultState, state.phase.ShowScalePhase,
                         generation != lastGeneration, captures, fake.al.calls.size(),
                         fake.audio.played.size(), state.detection.FrequencyHistory[100],
                         state.Buttons[2]->Aktiv, state.Buttons[4]->Aktiv});
    lastGeneration = generation;
    // The script runs after the turn is recorded, so a change made in turn n is first seen by the
    // loop's next turn: a tally of 9 set in turn n ends listening after n + 1 listening turns.
    if (script) script(turns.size() - 1);
  }

  void Run() {
    turns.clear();
    captures = 0;
    // Takes the current generation as the baseline, so the first turn counts as redrawn only if
    // the loop drew in it.
    lastGeneration = canvas.Generation();
    start = fake.clock.now;
    // Tones already played, or queued ahead by a replay, are measured against this count.
    playedBefore = fake.audio.played.size();
    RunExercise(state, platform);
    end = fake.clock.now;
  }

  int32_t& Tally() { return state.detection.PitchClassTallies[kTarget]; }
  int32_t& Cell(int r, int c) {
    return state.lesson.LessonMatrix[static_cast<size_t>(r)][static_cast<size_t>(c)];
  }
  // Turns of a phase: 0 listening, 1 feedback, 2 pause.
  std::vector<Turn> Phase(int which) const {
    std::vector<Turn> result;
    for (const Turn& t : turns) {
      // A turn counts as pause only when listening is off and ShowScalePhase is 1; every other
      // turn after listening is feedback.
      const int phase = t.listening == 1 ? 0 : (t.showScalePhase == 1 ? 2 : 1);
      if (phase == which) result.push_back(t);
    }
    return result;
  }
  int32_t Elapsed() const {
    // Unsigned subtraction gives the elapsed milliseconds even when the clock wraps from INT32_MAX
    // to INT32_MIN during the run.
    return static_cast<int32_t>(static_cast<uint32_t>(end) - static_cast<uint32_t>(start));
  }

  std::function<void(size_t)> script;
  std::vector<Turn> turns;
  int captures = 0;
  uint64_t lastGeneration = 0;
  int32_t start = 0;
  int32_t end = 0;
  size_t playedBefore = 0;
};

// Turns of 16 ms: listening ends after the turn that takes the clock past
// 25,000 ms (1563 turns), the feedback after 2,016 or 7,008 ms, the pause
// after 1,008 ms.
constexpr int kListeningTurns = 1563;
// 1562 turns end at 24,992 ms, not yet past 25,000, so the deadline is crossed in turn 1563, at
// 25,008 ms.
constexpr int kSuccessTurns = 126;
constexpr int kFailureTurns = 438;
constexpr int kPauseTurns = 63;

class ExerciseLoopClockTest : public ExerciseLoopTest,
                              public ::testing::WithParamInterface<int32_t> {};

TEST_P(ExerciseLoopClockTest, FailureAtTheDeadlineRunsThreePhasesOnTime) {
  fake.clock.now = GetParam();
  // A tally of 7 never reaches 8, so listening runs to the deadline and is judged a failure; the
  // whole run takes 16 × (1563 + 438 + 63) = 33,024 ms.
  Tally() = 7;
  Run();
  const auto listening = Phase(0), feedback = Phase(1), pause = Phase(2);
  ASSERT_EQ(listening.size(), static_cast<size_t>(kListeningTurns));
  ASSERT_EQ(feedback.size(), static_cast<size_t>(kFailureTurns));
  ASSERT_EQ(pause.size(), static_cast<size_t>(kPauseTurns));
  EXPECT_EQ(Elapsed(), kFrameMs * (kListeningTurns + kFailureTurns + kPauseTurns));
  for (const Turn& t : listening) {
    ASSERT_EQ(t.resultState, 0);
    ASSERT_EQ(t.showScalePhase, 0);
  }
  for (const Turn& t : feedback) ASSERT_EQ(t.resultState, 1);
  for (const Turn& t : pause) ASSERT_EQ(t.resultState, 0);
  EXPECT_EQ(state.phase.Listening, 0);
  EXPECT_EQ(state.phase.ResultState, 0);
  EXPECT_EQ(state.phase.ShowScalePhase, 0);

  // A failure lowers the cell and plays the scale figure during the feedback.
  EXPECT_EQ(Cell(1, 0), -2);
  // The seven scale tones play only in the feedback: none while listening, all seven by its last
  // turn, the first at half volume.
  EXPECT_EQ(listening.back().tonesPlayed, playedBefore);
  EXPECT_EQ(feedback.back().tonesPlayed, playedBefore + 7);
  EXPECT_FLOAT_EQ(fake.audio.PlayedCue(playedBefore).volume, 0.5f);
  EXPECT_EQ(fake.audio.PlayedCue(playedBefore + 4).sound, state.audio.PianoSounds[19]);
}

TEST_P(ExerciseLoopClockTest, RedrawsComeEvery208MsAcrossAllPhasesAndCaptureOnlyWhileListening) {
  fake.clock.now = GetParam();
  Run();
  // A redraw every 208 ms (13 turns), counted from the start; the last turn begins at 33,008 ms,
  // so (33,024 − 16) / 208 gives 158 redraws.
  int32_t expected = ClockAdd(start, 208);
  int redraws = 0;
  for (const Turn& t : turns) {
    if (!t.redrawn) continue;
    ASSERT_EQ(t.start, expected) << "redraw " << redraws;
    expected = ClockAdd(expected, 208);
    ++redraws;
  }
  EXPECT_EQ(redraws, (kFrameMs * (kListeningTurns + kFailureTurns + kPauseTurns) - kFrameMs) / 208);
  // Captures on the 120 listening redraws (up to 24,960 ms), none later.
  EXPECT_EQ(Phase(0).back().captures, 120);
  EXPECT_EQ(captures, 120);
}

// Readings away from zero, one crossing INT32_MAX during the 33-second run, and one crossing zero
// from below.
INSTANTIATE_TEST_SUITE_P(Clocks, ExerciseLoopClockTest,
                         ::testing::Values(1000, INT32_MAX - 5000, -30000),
                         ::tralindo::testing::ParamName());

TEST_F(ExerciseLoopTest, TallyOfExactlyEightAtTheDeadlineIsASuccess) {
  script = [this](size_t turn) {
    // A tally of 8 set in turn 10 does not end listening early, unlike 9, yet at the deadline it
    // is enough for a success: ResultState 2, the short feedback and no scale figure.
    if (turn == 10) Tally() = 8;
  };
  Run();
  EXPECT_EQ(Phase(0).size(), static_cast<size_t>(kListeningTurns));
  const auto feedback = Phase(1);
  ASSERT_EQ(feedback.size(), static_cast<size_t>(kSuccessTurns));
  for (const Turn& t : feedback) ASSERT_EQ(t.resultState, 2);
  EXPECT_EQ(Phase(2).size(), static_cast<size_t>(kPauseTurns));
  EXPECT_EQ(Cell(1, 0), 0);
  EXPECT_EQ(fake.audio.played.size(), playedBefore);  // no scale figure
}

class NinthTallyTest : public ExerciseLoopTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(NinthTallyTest, EndsTheListeningAfterItsTurn) {
  const size_t ninth = GetParam();
  script = [this, ninth](size_t turn) {
    if (turn == ninth) Tally() = 9;
  };
  Run();
  // Cases 12 and 13 sit on either side of the first redraw, which comes at turn 13 (13 × 16 = 208
  // ms).
  EXPECT_EQ(Phase(0).size(), ninth + 1);
  EXPECT_EQ(Phase(1).size(), static_cast<size_t>(kSuccessTurns));
  EXPECT_EQ(Phase(1).front().resultState, 2);
  EXPECT_EQ(Cell(1, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Turns, NinthTallyTest, ::testing::Values(0u, 12u, 13u, 700u),
                         ::tralindo::testing::ParamName());

TEST_F(ExerciseLoopTest, CaptureStartsBeforeListeningAndStopsAtTheJudgement) {
  script = [this](size_t turn) {
    if (turn == 30) Tally() = 9;
  };
  Run();
  // The capture start is logged before the first listening frame and the stop before the first
  // feedback frame, and there are no other calls.
  ASSERT_GE(fake.al.calls.size(), 2u);
  EXPECT_EQ(fake.al.calls.front(), "alcCaptureStart");
  EXPECT_EQ(Phase(0).back().alCalls, 1u);
  EXPECT_EQ(Phase(1).front().alCalls, 2u);
  EXPECT_EQ(fake.al.calls[1], "alcCaptureStop");
  EXPECT_EQ(fake.al.calls.size(), 2u);
}

TEST_F(ExerciseLoopTest, ReplayButtonsAreDisabledWhenListeningEnds) {
  script = [this](size_t turn) {
    if (turn == 5) Tally() = 9;
  };
  Run();
  for (const Turn& t : Phase(0)) {
    ASSERT_EQ(t.firstToneAktiv, 1);
    ASSERT_EQ(t.replayAktiv, 1);
  }
  EXPECT_EQ(Phase(1).front().firstToneAktiv, 0);
  EXPECT_EQ(Phase(1).front().replayAktiv, 0);
  EXPECT_EQ(state.Buttons[2]->Aktiv, 0);
  EXPECT_EQ(state.Buttons[4]->Aktiv, 0);
}

TEST_F(ExerciseLoopTest, SliderReleaseEndsListeningResetsTheLessonAndStillJudges) {
  // A cell at 3 makes the refill visible: after the slider release (SliderState 2) the lesson is
  // reset and the cell reads 9.
  Cell(5, 5) = 3;
  script = [this](size_t turn) {
    if (turn == 20) {
      Tally() = 8;
      state.voice.SliderState = 2;
    }
  };
  Run();
  // Listening ends in the turn after the release, long before the deadline, and the tally of 8 is
  // still judged a success on the reset matrix.
  EXPECT_EQ(Phase(0).size(), 21u);
  EXPECT_EQ(state.voice.SliderState, 0);
  EXPECT_EQ(Cell(5, 5), 9);  // refilled
  EXPECT_EQ(Cell(1, 0), 0);  // the success landed on the refilled matrix
  EXPECT_EQ(Phase(1).front().resultState, 2);
}

TEST_F(ExerciseLoopTest, SliderReleaseDuringTheFeedbackEndsTheNextExerciseAfterItsFirstTurn) {
  script = [this](size_t turn) {
    if (turn == 0) Tally() = 9;
    // A release during the success feedback is not acted on in this run; SliderState is still 2
    // when the next run starts.
    if (state.phase.ResultState == 2 && turn == 40) state.voice.SliderState = 2;
  };
  Run();
  EXPECT_EQ(state.voice.SliderState, 2);
  EXPECT_EQ(Cell(1, 0), 0);

  Tally() = 0;
  Cell(5, 5) = 3;
  script = nullptr;
  Run();
  // The pending release ends the second run's listening after one turn, with no redraw and no
  // capture, resets the lesson and, with the tally at 0, gives the full failure feedback with its
  // scale figure.
  EXPECT_EQ(Phase(0).size(), 1u);
  EXPECT_EQ(captures, 0);
  EXPECT_FALSE(Phase(0).front().redrawn);
  EXPECT_EQ(state.voice.SliderState, 0);
  EXPECT_EQ(Cell(5, 5), 9);
  EXPECT_EQ(Cell(1, 0), -2);  // failure on the refilled lesson
  EXPECT_EQ(Phase(1).size(), static_cast<size_t>(kFailureTurns));
  EXPECT_EQ(Phase(1).back().tonesPlayed, playedBefore + 7);
}

TEST_F(ExerciseLoopTest, AReplayStillQueuedIsCutOffWhenListeningEnds) {
  // The replay is queued before the run. With listening ended at turn 21, only some of its tones
  // have played, none play later, and the queue's first entry has Zeit 0 afterwards.
  ReplayExercise(state, platform);
  script = [this](size_t turn) {
    if (turn == 20) Tally() = 9;
  };
  Run();
  const size_t playedWhileListening = Phase(0).back().tonesPlayed - playedBefore;
  EXPECT_GE(playedWhileListening, 2u);
  EXPECT_LT(playedWhileListening, 22u);
  EXPECT_EQ(fake.audio.played.size(), playedBefore + playedWhileListening);
  EXPECT_EQ(state.ToneQueue[0]->Zeit, 0);
}

TEST_F(ExerciseLoopTest, NewestFrequencyIsClearedForThePause) {
  script = [this](size_t turn) {
    if (turn == 0) Tally() = 9;
    // The newest frequency is set to 30 in every success-feedback turn, yet every pause turn shows
    // 0, so it is cleared before the pause is presented.
    if (state.phase.ResultState == 2) state.detection.FrequencyHistory[100] = 30.0f;
  };
  Run();
  EXPECT_FLOAT_EQ(Phase(1).back().newestFrequency, 30.0f);
  for (const Turn& t : Phase(2)) ASSERT_EQ(t.newestFrequency, 0.0f);
}

struct OfferCase {
  int32_t maxInterval;
  float quality;
  std::vector<int32_t> active;    // buttons 10..16 with Aktiv 1
  std::vector<int32_t> blinking;  // buttons 10..16 with Blink 1
};

class IntervalOfferTest : public ExerciseLoopTest,
                          public ::testing::WithParamInterface<OfferCase> {};

TEST_P(IntervalOfferTest, OffersTheNextIntervalOnlyAboveFiftyPercent) {
  const OfferCase c = GetParam();
  state.lesson.MaxInterval = c.maxInterval;
  state.lesson.QualityPercent = c.quality;
  // Odd buttons start active and none blinking, so turn 0 shows RunExercise rewriting Aktiv both
  // ways: buttons from 10 up to the one for MaxInterval become active and the rest inactive.
  for (int32_t nr = 10; nr <= 16; ++nr) {
    state.Buttons[static_cast<size_t>(nr)]->Aktiv = nr % 2;
    state.Buttons[static_cast<size_t>(nr)]->Blink = 0;
  }
  std::vector<int32_t> active, blinking;
  script = [&](size_t turn) {
    if (turn != 0) return;
    for (int32_t nr = 10; nr <= 16; ++nr) {
      if (state.Buttons[static_cast<size_t>(nr)]->Aktiv == 1) active.push_back(nr);
      if (state.Buttons[static_cast<size_t>(nr)]->Blink == 1) blinking.push_back(nr);
    }
    Tally() = 9;
  };
  Run();
  EXPECT_EQ(active, c.active);
  EXPECT_EQ(blinking, c.blinking);
}

// Quality must exceed 50: at 51 the next button is added and set blinking, so MaxInterval 4 adds
// button 13. With MaxInterval 12 all seven buttons are already active, and even 99 adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, IntervalOfferTest,
    ::testing::Values(OfferCase{0, 0.0f, {10}, {}}, OfferCase{0, 50.0f, {10}, {}},
                      OfferCase{0, 51.0f, {10, 11}, {11}}, OfferCase{2, 50.0f, {10, 11}, {}},
                      OfferCase{2, 51.0f, {10, 11, 12}, {12}},
                      OfferCase{4, 50.0f, {10, 11, 12}, {}},
                      OfferCase{4, 51.0f, {10, 11, 12, 13}, {13}},
                      OfferCase{5, 50.0f, {10, 11, 12, 13}, {}},
                      OfferCase{5, 51.0f, {10, 11, 12, 13, 14}, {14}},
                      OfferCase{7, 50.0f, {10, 11, 12, 13, 14}, {}},
                      OfferCase{7, 51.0f, {10, 11, 12, 13, 14, 15}, {15}},
                      OfferCase{9, 50.0f, {10, 11, 12, 13, 14, 15}, {}},
                      OfferCase{9, 51.0f, {10, 11, 12, 13, 14, 15, 16}, {16}},
                      OfferCase{12, 50.0f, {10, 11, 12, 13, 14, 15, 16}, {}},
                      OfferCase{12, 99.0f, {10, 11, 12, 13, 14, 15, 16}, {}}),
    [](const ::testing::TestParamInfo<OfferCase>& info) {
      const OfferCase& c = info.param;
      return ::tralindo::testing::CaseName("max_interval", c.maxInterval, "quality", c.quality);
    });

TEST_F(ExerciseLoopTest, OfferingLeavesTheBlinkOfOtherButtonsAlone) {
  state.lesson.MaxInterval = 2;
  state.lesson.QualityPercent = 80.0f;
  // With MaxInterval 2 and quality 80, button 12 is offered; the Blink set beforehand on 11 and 15
  // is kept, even though 15 stays inactive.
  state.Buttons[11]->Blink = 1;  // active: unchanged
  state.Buttons[15]->Blink = 1;  // inactive: unchanged
  std::vector<int32_t> blink;
  script = [&](size_t turn) {
    if (turn != 0) return;
    for (int32_t nr = 10; nr <= 16; ++nr)
      blink.push_back(state.Buttons[static_cast<size_t>(nr)]->Blink);
    Tally() = 9;
  };
  Run();
  EXPECT_EQ(blink, (std::vector<int32_t>{0, 1, 1, 0, 0, 1, 0}));
  EXPECT_EQ(state.Buttons[15]->Aktiv, 0);
}

// Drawing of the header and the spaced title word.
class HeaderTest : public testing::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    // The font from trebuc.ttf at size 44, selected on the canvas so that Width measures with the
    // same font used for drawing.
    font = LoadFontFromUrl(fake.streams, testing::kArchivePath + u"trebuc.ttf", 44, 0);
    ASSERT_TRUE(font);
    canvas.SelectFont(font.get());
  }
  // Draws each letter at the given x positions on a fresh buffer.
  std::unique_ptr<Canvas> Letters(const Text& text, const std::vector<int>& xs, int y, int r, int g,
                                  int b) const {
    // Each letter is drawn separately on a fresh reference canvas, so its place depends only on
    // the x given for it.
    auto ref = ReferenceCanvas();
    ref->SelectFont(font.get());
    ref->SetDrawColour(r, g, b);
    for (size_t i = 0; i < text.size(); ++i) {
      ref->DrawTextAt(text.substr(i, 1), static_cast<float>(xs[i]), static_cast<float>(y));
    }
    return ref;
  }
  int Width(const Text& text) const { return canvas.MeasureTextWidth(text); }
  std::shared_ptr<Font> font;
};

struct SpacedCase {
  const char16_t* text;
  int extra;  // totalWidth minus the text's width
  float x;
};

class SpacedTextTest : public HeaderTest, public ::testing::WithParamInterface<SpacedCase> {};

TEST_P(SpacedTextTest, SpreadsTheLettersEvenlyOverTheWidth) {
  const SpacedCase c = GetParam();
  const Text text = c.text;
  const int total = Width(text) + c.extra;
  canvas.SetDrawColour(1, 1, 1);
  DrawSpacedText(canvas, text, c.x, 40, total);

  // Each letter lands at floor(pen), and the pen then moves on by that letter's width plus gap =
  // extra / (n − 1). For ABC with extra 5 the gap is 2.5, so fractional pens are floored; WWWW
  // with −24 gives −8 and the letters overlap.
  std::vector<int> xs;
  double pen = c.x;
  const double gap =
      text.size() > 1 ? static_cast<double>(c.extra) / static_cast<double>(text.size() - 1) : 0.0;
  for (size_t i = 0; i < text.size(); ++i) {
    xs.push_back(static_cast<int>(std::floor(pen)));
    pen += Width(text.substr(i, 1)) + gap;
  }
  // The last letter ends at x + totalWidth.
  if (text.size() > 1) {
    // The single-letter widths plus all gaps reach x + total only when those widths add up to
    // Width(text).
    EXPECT_NEAR(pen - gap, c.x + total, 1e-3);
  }
  const auto ref = Letters(text, xs, 40, 1, 1, 1);
  // Requires ink in the reference, so the region match cannot pass with two empty canvases.
  EXPECT_GT(testing::CountColour(*ref, 0, 0, 659, 759, Rgb(1, 1, 1)), 0);
  testing::ExpectSameRegion(canvas, *ref, 0, 0, 659, 759);
}

// Rudivarizururi has 14 letters and 13 gaps, so 39 extra gives 3 per gap; a single letter has no
// gap and is drawn at x.
INSTANTIATE_TEST_SUITE_P(Texts, SpacedTextTest,
                         ::testing::Values(SpacedCase{u"Rudivarizururi", 39, 10.0f},
                                           SpacedCase{u"ABC", 5, 10.0f},     // gap 2.5
                                           SpacedCase{u"WWWW", -24, 30.0f},  // overlap
                                           SpacedCase{u"x", 100, 25.0f}),
                         [](const ::testing::TestParamInfo<SpacedCase>& info) {
                           const SpacedCase& c = info.param;
                           return ::tralindo::testing::CaseName(c.text, "extra", c.extra);
                         });

TEST_F(HeaderTest, EmptyTextDrawsNothing) {
  const uint64_t before = canvas.Generation();
  const auto pixels = canvas.Pixels();
  // Returns 0 and leaves the generation and every pixel unchanged, so nothing is drawn or cleared.
  EXPECT_EQ(DrawSpacedText(canvas, u"", 10.0f, 72, 325), 0);
  EXPECT_EQ(canvas.Generation(), before);
  EXPECT_EQ(canvas.Pixels(), pixels);
}

TEST_F(HeaderTest, OneLetterIsDrawnAtX) {
  canvas.SetDrawColour(1, 1, 1);
  DrawSpacedText(canvas, u"R", 10.0f, 72, 325);
  const auto ref = Letters(u"R", {10}, 72, 1, 1, 1);
  testing::ExpectSameRegion(canvas, *ref, 0, 0, 659, 759);
}

TEST_F(HeaderTest, HeaderDrawsBackgroundTitleWordAndFlagInOrder) {
  state.resources.TitleFont = font;
  state.resources.BackgroundImage = testing::SolidImage(300, 200, 200, 0, 0);
  state.resources.TitleImage = testing::SolidImage(40, 130, 0, 200, 0);  // overlaps the background
  state.resources.FlagImage = testing::SolidImage(30, 20, 0, 0, 200);
  canvas.SetDrawColour(5, 5, 5);
  canvas.FillRect(0, 0, 660, 760);  // what the previous frame left
  canvas.SetDrawColour(1, 2, 3);

  // The colour 1, 2, 3 set before the call appears nowhere in the reference, so the header must
  // set each colour it draws with.
  DrawScreenHeader(state, canvas, Translation());

  // The order is the background at (17, 127), the title image at (10, 10) over it, the word spread
  // over 325 pixels from x 10 at y 72, and then the flag at (600, 10).
  auto ref = ReferenceCanvas();
  ref->SetDrawColour(255, 255, 255);
  ref->DrawImageAt(state.resources.BackgroundImage.get(), 17, 127, 0);
  ref->DrawImageAt(state.resources.TitleImage.get(), 10, 10, 0);
  const Text word = u"Rudivarizururi";
  ref->SelectFont(font.get());
  ref->SetDrawColour(32, 102, 120);
  // 325 pixels minus the word's width, shared over the 13 gaps between 14 letters.
  const double gap = static_cast<double>(325 - Width(word)) / 13.0;
  double pen = 10.0;
  for (size_t i = 0; i < word.size(); ++i) {
    ref->DrawTextAt(word.substr(i, 1), static_cast<float>(std::floor(pen)), 72.0f);
    pen += Width(word.substr(i, 1)) + gap;
  }
  ref->SetDrawColour(255, 255, 255);
  ref->DrawImageAt(state.resources.FlagImage.get(), 600, 10, 0);
  testing::ExpectSameRegion(canvas, *ref, 0, 0, 659, 759);

  EXPECT_EQ(Px(17, 139), Rgb(0, 200, 0));   // title picture over the background
  EXPECT_EQ(Px(60, 300), Rgb(200, 0, 0));   // background
  EXPECT_EQ(Px(610, 15), Rgb(0, 0, 200));   // flag
  // Pixel (5, 5) lies outside every image and the word, so its colour shows that the canvas was
  // cleared over the earlier fill of 5, 5, 5.
  EXPECT_EQ(Px(5, 5), Rgb(109, 184, 203));  // cleared first
  EXPECT_GT(testing::CountColour(canvas, 10, 72, 336, 140, Rgb(32, 102, 120)), 0);
  // The title font stays selected after the call.
  EXPECT_EQ(canvas.SelectedFont(), font.get());
}

}  // namespace
}  // namespace tralindo
