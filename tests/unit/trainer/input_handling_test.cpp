/*
 * Tests for HandleInput, the per-call input step of the trainer, and for MouseInRect, driven
 * through a scripted fake platform. Each test starts from a start-up state, places buttons or
 * scripts the pointer, button and keys, then calls HandleInput once or more. The test reads the
 * result from the state, the tone queue, the fake audio, console, OS and AL records. Together they
 * pin down how a mouse press is routed among buttons, range strip, note window and flag, which
 * keys act on a call, and how a slider drag is released and snapped.
 */
#include "trainer/input_handling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/embedded_archive.h"
#include "support/fakes.h"
#include "support/param_names.h"
#include "trainer/knopf_type.h"
#include "trainer/note_tables.h"
#include "trainer/program_state.h"
#include "trainer/tone_queue.h"

namespace tralindo {
namespace {

// A program state as start-up leaves it, with scripted input. The piano
// sounds are fake references 101.., so a played tone shows which sample it is.
class InputHandlingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The archive is registered under the name that DataPath points into, so resource loads during
    // a test resolve inside it.
    fake.streams.RegisterIncbin(u"RB5.ZIP", EmbeddedArchiveData(), EmbeddedArchiveSize());
    AllocateStartupTables(state);
    InitNoteTables(state);
    InitToneQueue(state);
    // Eight entries are filled because the language table is read by index when the flag is
    // pressed.
    const char16_t* languages[] = {u"Deutsch", u"Deutsch", u"English", u"English",
                                   u"Swedish", u"English", u"Czech",   u"Czech"};
    for (int i = 0; i < 8; ++i) state.localization.LanguageTable[i] = languages[i];
    // Sample i of the piano is 101 + i, so a played sound minus 101 gives the index that was
    // chosen.
    for (int i = 0; i < 37; ++i) state.audio.PianoSounds[i] = 101 + i;
    state.resources.DataPath = u"ZIP::Incbin::RB5.ZIP//";
    // FirstTone 4 with Interval 3 upward makes the second tone 7, which the replay tests expect in
    // the tone queue.
    state.lesson.ToneCount = 2;
    state.lesson.MaxInterval = 0;
    state.exercise.FirstTone = 4;
    state.exercise.Interval = 3;
    state.exercise.Direction = 1;
    // Every wait of the audio driver screen ends by time-out.
    fake.input.onTypedQuery = [this] { fake.clock.Advance(5); };
  }

  // Number of queued tones in the tone queue.
  int QueuedTones() const {
    // Counting stops at the first entry whose Zeit is 0, so only a leading run of queued tones is
    // counted; the cap of 100 bounds the loop.
    int n = 0;
    while (n < 100 && state.ToneQueue[n]->Zeit != 0) ++n;
    return n;
  }

  // Each placed button has the label "K", colour 0 and the standard size 126 by 69 that Create
  // gives.
  void PlaceButton(int32_t nr, int32_t x, int32_t y, int32_t aktiv = 1) {
    state.Buttons[nr] = KnopfType::Create(nr, x, y, u"K", 0, aktiv);
  }

  // One call with the left button held at (x, y); the button is let go after
  // `heldQueries` further queries.
  void PressAt(int32_t x, int32_t y, int heldQueries = 2) {
    fake.input.x = x;
    fake.input.y = y;
    // With heldQueries 2 the script is {true, true, true, false}: held at the first query, held
    // for two more, released at the fourth.
    fake.input.buttonScript.assign(1 + heldQueries, true);
    fake.input.buttonScript.push_back(false);
    fake.input.buttonHeld = false;
    HandleInput(state, fake.platform);
  }

  // One call with the left button held and no release scripted after it.
  void HoldAt(int32_t x, int32_t y) {
    fake.input.x = x;
    fake.input.y = y;
    fake.input.buttonScript.clear();
    // No script is set, so every button query in this call reports the button as still down.
    fake.input.buttonHeld = true;
    HandleInput(state, fake.platform);
  }

  // One call with the left button up.
  void Idle() {
    fake.input.buttonScript.clear();
    fake.input.buttonHeld = false;
    HandleInput(state, fake.platform);
  }

  // A line matches only if it equals the whole printed line.
  bool Printed(const std::string& line) const {
    const auto& lines = fake.console.lines;
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  // The fake supplies input, clock, console, audio, OS and AL records, and HandleInput receives it
  // as fake.platform.
  testing::FakePlatform fake;
  ProgramState state;
};

// With the rectangle (10, 20, 30, 40) a point is inside only for 10 < x < 40 and 20 < y < 60, so
// every edge value counts as outside.
TEST_F(InputHandlingTest, MouseInRectIsStrictOnAllFourSides) {
  struct Case {
    int32_t x, y, inside;
  };
  const Case cases[] = {{11, 21, 1}, {10, 25, 0}, {40, 25, 0}, {39, 25, 1},
                        {20, 20, 0}, {20, 60, 0}, {20, 59, 1}, {9, 30, 0}};
  for (const Case& c : cases) {
    fake.input.x = c.x;
    fake.input.y = c.y;
    EXPECT_EQ(MouseInRect(fake.input, 10, 20, 30, 40), c.inside) << c.x << "," << c.y;
  }
}

// Which of the four areas a press went to, read from what it left behind.
enum class Area { None, Buttons, Strip, NoteWindow, Flag };

// Used in EXPECT_EQ so that a failure shows the area by name instead of an enum number.
std::string AreaName(Area a) {
  switch (a) {
    case Area::None:
      return "none";
    case Area::Buttons:
      return "buttons";
    case Area::Strip:
      return "strip";
    case Area::NoteWindow:
      return "note window";
    case Area::Flag:
      return "flag";
  }
  return "?";
}

struct AreaCase {
  int32_t x, y;
  Area area;
};

class MouseAreaTest : public InputHandlingTest, public ::testing::WithParamInterface<AreaCase> {};

// An active fourth button lies under the pointer in every case, so a press
// that reaches the button area sets MaxInterval to 5, whatever else is there.
TEST_P(MouseAreaTest, PressGoesToTheFirstAreaThatHoldsThePointer) {
  const AreaCase c = GetParam();
  // The button's corner is 5 pixels up and left of the press, so the pointer lies inside its 126
  // by 69 rectangle wherever the case is.
  PlaceButton(13, c.x - 5, c.y - 5);
  // Starting at 12 keeps a reading of 5 from arising by chance, as only button 13 sets it.
  state.lesson.MaxInterval = 12;
  PressAt(c.x, c.y);

  // The checks run from the button result down to the note window, so one press that left more
  // than one trace is read as the first of them.
  Area got = Area::None;
  if (state.lesson.MaxInterval == 5) {
    got = Area::Buttons;
  } else if (state.voice.SliderState == 1) {
    got = Area::Strip;
  } else if (Printed(ToUtf8(state.localization.CurrentLanguage))) {
    got = Area::Flag;
  } else if (QueuedTones() == 7) {
    got = Area::NoteWindow;
  }
  EXPECT_EQ(AreaName(got), AreaName(c.area)) << "press at " << c.x << "," << c.y;
  // The strip reacts at the first query without waiting, and a press in no area waits for nothing;
  // the other areas use up the whole release script.
  if (c.area == Area::None || c.area == Area::Strip) {
    // Nothing waited for the release.
    EXPECT_EQ(fake.input.buttonQueries, 1);
  } else {
    EXPECT_TRUE(fake.input.buttonScript.empty()) << "the release was not waited for";
  }
}

// Each group probes just inside and exactly on each edge of one area. For the first button
// rectangle, 350 < x < 480 and 50 < y < 570 are inside.
INSTANTIATE_TEST_SUITE_P(Borders, MouseAreaTest,
                         ::testing::Values(
                             // The first button rectangle (350, 50, 130, 520).
                             AreaCase{351, 51, Area::Buttons}, AreaCase{479, 569, Area::Buttons},
                             AreaCase{350, 300, Area::None}, AreaCase{480, 300, Area::None},
                             AreaCase{400, 50, Area::None}, AreaCase{400, 570, Area::None},
                             // The second button rectangle (500, 80, 130, 500).
                             AreaCase{501, 81, Area::Buttons}, AreaCase{629, 579, Area::Buttons},
                             AreaCase{550, 80, Area::None}, AreaCase{550, 580, Area::None},
                             AreaCase{500, 300, Area::None}, AreaCase{630, 300, Area::None},
                             // The strip (20, 580, 600, 50); y 580 and 630 belong to no area.
                             AreaCase{400, 580, Area::None}, AreaCase{400, 581, Area::Strip},
                             AreaCase{400, 629, Area::Strip}, AreaCase{400, 630, Area::None},
                             AreaCase{20, 600, Area::None}, AreaCase{21, 600, Area::Strip},
                             AreaCase{619, 600, Area::Strip}, AreaCase{620, 600, Area::None},
                             // The note window (20, 630, 600, 110).
                             AreaCase{400, 631, Area::NoteWindow},
                             AreaCase{400, 739, Area::NoteWindow}, AreaCase{400, 740, Area::None},
                             AreaCase{20, 700, Area::None}, AreaCase{21, 700, Area::NoteWindow},
                             AreaCase{620, 700, Area::None},
                             // The flag (600, 10, 80, 80), which the second button rectangle
                             // overlaps at 600 < x < 630, 80 < y < 90.
                             AreaCase{610, 50, Area::Flag}, AreaCase{610, 85, Area::Buttons},
                             AreaCase{629, 89, Area::Buttons}, AreaCase{630, 85, Area::Flag},
                             AreaCase{610, 10, Area::None}, AreaCase{610, 11, Area::Flag},
                             AreaCase{600, 50, Area::None}, AreaCase{659, 89, Area::Flag},
                             AreaCase{610, 90, Area::Buttons}, AreaCase{640, 90, Area::None},
                             AreaCase{300, 300, Area::None}),
                         [](const ::testing::TestParamInfo<AreaCase>& info) {
                           const AreaCase& c = info.param;
                           // Cases are named by their coordinates, so a failing border shows its
                           // point in the test name.
                           return ::tralindo::testing::CaseName("at", c.x, c.y);
                         });

// The point lies in both the second button rectangle and the flag. With no button there, nothing
// happens at all, which shows that the button area claims the press before the flag is tried.
TEST_F(InputHandlingTest, PressOnTheFlagOverlapWithoutAButtonDoesNothing) {
  PressAt(610, 85);
  EXPECT_EQ(state.localization.CurrentLanguage, u"Deutsch");
  EXPECT_TRUE(fake.console.lines.empty());
  EXPECT_EQ(state.voice.SliderState, 0);
  EXPECT_EQ(QueuedTones(), 0);
}

struct ButtonCase {
  int32_t nr;
  int32_t maxInterval;  // -1: not an interval button
};

class ButtonActionTest : public InputHandlingTest,
                         public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonActionTest, IntervalButtonSetsTheLargestIntervalAndRestartsTheLesson) {
  const ButtonCase c = GetParam();
  // The button's rectangle (360..486, 100..169) holds the press at (400, 130).
  PlaceButton(c.nr, 360, 100);
  state.Buttons[c.nr]->Blink = 1;
  // A ToneCount of 5 shows that the button resets it to 2.
  state.lesson.ToneCount = 5;
  state.lesson.MaxInterval = 3;
  PressAt(400, 130);
  EXPECT_EQ(state.lesson.MaxInterval, c.maxInterval);
  EXPECT_EQ(state.lesson.ToneCount, 2);
  EXPECT_EQ(state.voice.SliderState, 2);
  // The prime button is never made to blink; the others stop blinking.
  EXPECT_EQ(state.Buttons[c.nr]->Blink, c.nr == 10 ? 1 : 0);
  EXPECT_EQ(QueuedTones(), 0);
  EXPECT_TRUE(fake.audio.played.empty());
}

// Buttons 10 to 16 set the largest interval to 0, 2, 4, 5, 7, 9 and 12 in turn.
INSTANTIATE_TEST_SUITE_P(Intervals, ButtonActionTest,
                         ::testing::Values(ButtonCase{10, 0}, ButtonCase{11, 2}, ButtonCase{12, 4},
                                           ButtonCase{13, 5}, ButtonCase{14, 7}, ButtonCase{15, 9},
                                           ButtonCase{16, 12}),
                         [](const ::testing::TestParamInfo<ButtonCase>& info) {
                           const ButtonCase& c = info.param;
                           return ::tralindo::testing::CaseName("button", c.nr);
                         });

TEST_F(InputHandlingTest, FirstToneAndReplayButtons) {
  PlaceButton(2, 500, 100);
  PlaceButton(4, 500, 200);
  // Button 2 plays the first tone at once through the audio fake and queues nothing.
  PressAt(560, 130);
  ASSERT_EQ(fake.audio.played.size(), 1u);
  // FirstTone 4 in the octave of OctaveOffset 12: sample 16, full volume.
  EXPECT_EQ(fake.audio.PlayedCue(0).sound, 101 + 16);
  EXPECT_FLOAT_EQ(fake.audio.PlayedCue(0).volume, 1.0f);
  EXPECT_EQ(QueuedTones(), 0);

  // Button 4 queues the replay and plays nothing now; queued tones are played later, not by this
  // call.
  PressAt(560, 230);
  EXPECT_EQ(QueuedTones(), 22);  // the first tone once, the second 21 times
  EXPECT_EQ(state.ToneQueue[0]->Ton, 4);
  EXPECT_EQ(state.ToneQueue[1]->Ton, 7);
  EXPECT_EQ(fake.audio.played.size(), 1u);
  EXPECT_EQ(state.voice.SliderState, 0);
}

TEST_F(InputHandlingTest, HelpButtonOpensTheManual) {
  PlaceButton(1, 500, 500);
  // The manual is opened from a private directory made under TEMP, so the recorded directory shows
  // that button 1 acted.
  fake.os.env["TEMP"] = "/nonexistent-temp";
  PressAt(560, 530);
  ASSERT_EQ(fake.os.privateDirs.size(), 1u);
  EXPECT_EQ(fake.os.privateDirs[0], "/nonexistent-temp");
}

TEST_F(InputHandlingTest, InactiveButtonOrNoButtonAtTheReleaseDoesNothing) {
  // The button is inactive and sits under the press, so it sets no interval and starts no slider.
  PlaceButton(12, 360, 100, /*aktiv=*/0);
  PressAt(400, 130);
  EXPECT_EQ(state.lesson.MaxInterval, 0);
  EXPECT_EQ(state.voice.SliderState, 0);
  // The click counts where the button is let go: pressed on the inactive
  // button, let go over the active one.
  PlaceButton(14, 360, 300);
  fake.input.x = 400;
  fake.input.y = 130;
  fake.input.buttonScript = {true, true, true, false};
  // The pointer moves just before the last scripted query, the one that reports the release, so
  // the release lands at y 330 inside button 14.
  fake.input.onButtonQuery = [this] {
    if (fake.input.buttonScript.size() == 1) fake.input.y = 330;
  };
  HandleInput(state, fake.platform);
  EXPECT_EQ(state.lesson.MaxInterval, 7);
}

struct SliderCase {
  // x is the pointer on the strip, and dragged is clamped to 0..384 after 30 is subtracted.
  // snapped is dragged rounded to a multiple of 16 with halves going up. keyNote is snapped/16
  // modulo 12, and octaveOffset is 12 times snapped/16 divided by 12.
  int32_t pointerX;
  int32_t dragged;  // RangeSliderX while held
  int32_t snapped;
  int32_t keyNote;
  int32_t octaveOffset;
};

class SliderTest : public InputHandlingTest, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderTest, DragClampsAndReleaseSnapsToTheNearestStep) {
  const SliderCase c = GetParam();
  state.lesson.LessonTotal = -1;
  // While the button is held, only RangeSliderX moves; KeyNote and OctaveOffset keep their start
  // values 0 and 12.
  HoldAt(c.pointerX, 600);
  EXPECT_EQ(state.voice.RangeSliderX, c.dragged);
  EXPECT_EQ(state.voice.SliderState, 1);
  EXPECT_EQ(state.voice.KeyNote, 0);
  EXPECT_EQ(state.voice.OctaveOffset, 12);
  EXPECT_EQ(state.lesson.LessonTotal, -1) << "the lesson is reset only at the release";

  // The first call with the button up snaps the slider and sets SliderState to 2.
  Idle();
  EXPECT_EQ(state.voice.SliderState, 2);
  EXPECT_EQ(state.voice.RangeSliderX, c.snapped);
  EXPECT_EQ(state.voice.KeyNote, c.keyNote);
  EXPECT_EQ(state.voice.OctaveOffset, c.octaveOffset);
  EXPECT_GT(state.lesson.LessonTotal, 0) << "the release resets the lesson";
  EXPECT_TRUE(Printed(" lektions reset"));

  // The release is acted on once.
  const int32_t total = state.lesson.LessonTotal = -7;
  Idle();
  EXPECT_EQ(state.lesson.LessonTotal, total);
  EXPECT_EQ(state.voice.SliderState, 2);
}

// Example: pointer 214 gives 214 - 30 = 184 and 184/16 = 11.5, which rounds up to 12. That is 192,
// KeyNote 0 and OctaveOffset 12. Pointer 619 is clamped to 384, which is step 24 and OctaveOffset
// 24.
INSTANTIATE_TEST_SUITE_P(
    Positions, SliderTest,
    ::testing::Values(SliderCase{21, 0, 0, 0, 0}, SliderCase{30, 0, 0, 0, 0},
                      SliderCase{37, 7, 0, 0, 0}, SliderCase{38, 8, 16, 1, 0},
                      SliderCase{53, 23, 16, 1, 0}, SliderCase{198, 168, 176, 11, 0},
                      SliderCase{213, 183, 176, 11, 0}, SliderCase{214, 184, 192, 0, 12},
                      SliderCase{229, 199, 192, 0, 12}, SliderCase{230, 200, 208, 1, 12},
                      SliderCase{390, 360, 368, 11, 12}, SliderCase{405, 375, 368, 11, 12},
                      SliderCase{406, 376, 384, 0, 24}, SliderCase{414, 384, 384, 0, 24},
                      SliderCase{619, 384, 384, 0, 24}),
    [](const ::testing::TestParamInfo<SliderCase>& info) {
      const SliderCase& c = info.param;
      return ::tralindo::testing::CaseName("pointer_x", c.pointerX);
    });

TEST_F(InputHandlingTest, SliderKeepsItsLastPositionWhenThePointerLeavesTheStrip) {
  HoldAt(100, 600);
  // Within the strip the slider follows the pointer: 130 - 30 = 100.
  HoldAt(130, 610);
  EXPECT_EQ(state.voice.RangeSliderX, 100);
  HoldAt(300, 400);  // above the strip, in no area
  EXPECT_EQ(state.voice.RangeSliderX, 100);
  EXPECT_EQ(state.voice.SliderState, 1);
  // The release snaps 100 to 96 (step 6), so KeyNote is 6 in octave 0.
  Idle();
  EXPECT_EQ(state.voice.RangeSliderX, 96);
  EXPECT_EQ(state.voice.KeyNote, 6);
  EXPECT_EQ(state.voice.OctaveOffset, 0);
  EXPECT_EQ(state.voice.SliderState, 2);
}

TEST_F(InputHandlingTest, DragReleasedOverAnActiveIntervalButtonIsNotSnapped) {
  PlaceButton(12, 360, 400);
  HoldAt(100, 600);
  ASSERT_EQ(state.voice.SliderState, 1);
  state.lesson.LessonTotal = -1;
  // The pointer moves into the button area with the button held and is let go there.
  PressAt(400, 430);
  EXPECT_EQ(state.lesson.MaxInterval, 4);
  EXPECT_EQ(state.voice.SliderState, 2);
  Idle();
  EXPECT_EQ(state.voice.RangeSliderX, 70);
  EXPECT_EQ(state.voice.KeyNote, 0);
  EXPECT_EQ(state.voice.OctaveOffset, 12);
  EXPECT_EQ(state.lesson.LessonTotal, -1);
}

TEST_F(InputHandlingTest, DragReleasedOverNoActiveButtonIsSnappedAtTheNextCall) {
  PlaceButton(12, 360, 400, /*aktiv=*/0);
  HoldAt(100, 600);
  // With the button inactive the press in the button area changes nothing, so the drag stays on
  // until a later call finds the button up.
  PressAt(400, 430);
  EXPECT_EQ(state.voice.SliderState, 1);
  Idle();
  EXPECT_EQ(state.voice.SliderState, 2);
  // 70 snaps down to 64 (step 4), so KeyNote is 4.
  EXPECT_EQ(state.voice.RangeSliderX, 64);
  EXPECT_EQ(state.voice.KeyNote, 4);
}

TEST_F(InputHandlingTest, DragIntoTheNoteWindowPlaysTheScaleFigureThenSnaps) {
  HoldAt(100, 600);
  // The note window still queues its seven-tone figure while the slider is held, and the drag
  // position stays at 70.
  PressAt(300, 700);
  EXPECT_EQ(QueuedTones(), 7);
  EXPECT_EQ(state.voice.SliderState, 1);
  EXPECT_EQ(state.voice.RangeSliderX, 70);
  Idle();
  EXPECT_EQ(state.voice.SliderState, 2);
  EXPECT_EQ(state.voice.RangeSliderX, 64);
}

TEST_F(InputHandlingTest, NoteWindowQueuesTheFigureAtThePressAndWaitsForTheRelease) {
  state.voice.KeyNote = 3;
  int queuedDuringWait = -1;
  // The third query falls inside the hold, so the count seen there shows the figure was queued
  // before the wait for the release.
  fake.input.onButtonQuery = [&] {
    if (fake.input.buttonQueries == 3) queuedDuringWait = QueuedTones();
  };
  PressAt(300, 700, /*heldQueries=*/50);
  EXPECT_EQ(queuedDuringWait, 7);
  EXPECT_TRUE(fake.input.buttonScript.empty());
  // 1 + 50 held queries + the release = 52, so the call waits through the whole hold.
  EXPECT_EQ(fake.input.buttonQueries, 52);
  EXPECT_EQ(state.ToneQueue[0]->Ton, 3);
  // The figure starts at KeyNote 3, and its fifth tone is 3 + 7 = 10.
  EXPECT_EQ(state.ToneQueue[4]->Ton, 10);
  // The tone queue is serviced by the exercise loop, not during the wait.
  EXPECT_TRUE(fake.audio.played.empty());
}

TEST_F(InputHandlingTest, FlagSwitchesAtThePressAndPrintsTheLanguageAfterTheRelease) {
  std::vector<std::string> languageDuringWait;
  size_t linesAtRelease = 0;
  // The first query only detects the press, so from the second one on the recording shows the
  // state during the wait.
  fake.input.onButtonQuery = [&] {
    if (fake.input.buttonQueries < 2) return;
    languageDuringWait.push_back(ToUtf8(state.localization.CurrentLanguage));
    linesAtRelease = fake.console.lines.size();
  };
  PressAt(640, 50);
  ASSERT_FALSE(languageDuringWait.empty());
  EXPECT_EQ(languageDuringWait.front(), "English");
  EXPECT_EQ(state.localization.CurrentLanguage, u"English");
  // Exactly one line follows the last query, which shows that the language is printed only once
  // the button is let go.
  ASSERT_EQ(fake.console.lines.size(), linesAtRelease + 1);
  EXPECT_EQ(fake.console.lines.back(), "English");
}

TEST_F(InputHandlingTest, KeysActOneAtATimeInTheirOrder) {
  // The codes are listed in the order HandleInput asks them. 32 replays, 65 plays the first tone,
  // 48..56 switch to drivers 0..8, 112 opens the manual and 115 ends the program.
  const int32_t order[] = {32, 65, 48, 49, 50, 51, 52, 53, 54, 55, 56, 112, 115};
  for (int32_t code : order) fake.input.keyHits[code] = 1;
  fake.input.keyHits[57] = 1;  // the digit 9
  fake.input.keyHits[96] = 1;  // the keypad's 0
  fake.os.env["TEMP"] = "/nonexistent-temp";
  state.audio.AudioDriverNames = {u"D0", u"D1", u"D2", u"D3", u"D4",
                                  u"D5", u"D6", u"D7", u"D8", u"Null"};

  std::vector<int32_t> actedOn;
  for (int32_t code : order) {
    // 115 is left out of the loop because acting on it throws ProgramEnded.
    if (code == 115) break;
    fake.input.keyQueries.clear();
    // Each call acts on only the first key with a hit, so one key is consumed per call and the
    // rest wait for later calls.
    Idle();
    ASSERT_FALSE(fake.input.keyQueries.empty());
    actedOn.push_back(fake.input.keyQueries.back());
    // Every key before it was asked, none after it.
    const std::vector<int32_t> expected(std::begin(order),
                                        std::find(std::begin(order), std::end(order), code) + 1);
    EXPECT_EQ(fake.input.keyQueries, expected);
  }
  // Every key but 115 was acted on, one per call, in the listed order.
  EXPECT_EQ(actedOn, std::vector<int32_t>(std::begin(order), std::end(order) - 1));
  // What each key did: the replay, the first tone, a driver screen per digit
  // (driver d switched to), the manual.
  EXPECT_EQ(QueuedTones(), 22);
  EXPECT_EQ(fake.audio.played.size(), 1u);
  EXPECT_EQ(fake.audio.selected,
            (std::vector<std::string>{"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8"}));
  EXPECT_EQ(fake.os.privateDirs.size(), 1u);

  // Only 115 is left, so this call ends the program and closes capture and device in that order.
  EXPECT_THROW(Idle(), ProgramEnded);
  EXPECT_EQ(fake.al.calls, (std::vector<std::string>{"alcCaptureStop", "alcCaptureCloseDevice",
                                                     "alcCloseDevice"}));
  // The digit 9 and the keypad are never asked for.
  EXPECT_EQ(fake.input.keyHits.count(57), 1u);
  EXPECT_EQ(fake.input.keyHits.count(96), 1u);
}

TEST_F(InputHandlingTest, SpaceAndATogetherReplayNowAndPlayTheFirstToneNextCall) {
  fake.input.keyHits[32] = 1;
  fake.input.keyHits[65] = 1;
  // Space is asked first and uses up this call, so A is acted on only at the next call.
  Idle();
  EXPECT_EQ(QueuedTones(), 22);
  EXPECT_TRUE(fake.audio.played.empty());
  Idle();
  EXPECT_EQ(fake.audio.played.size(), 1u);
  Idle();
  EXPECT_EQ(fake.audio.played.size(), 1u);
}

TEST_F(InputHandlingTest, KeyPressedThreeTimesActsOnce) {
  state.audio.AudioDriverNames = {u"D0", u"D1", u"D2", u"Null"};
  // The hit count is 3, yet over two calls the driver is switched only once and the line is
  // printed once.
  fake.input.keyHits[50] = 3;
  Idle();
  Idle();
  EXPECT_EQ(fake.audio.selected, std::vector<std::string>{"D2"});
  EXPECT_EQ(std::count(fake.console.lines.begin(), fake.console.lines.end(), "Taste 1"), 1);
}

TEST_F(InputHandlingTest, CloseRequestEndsTheProgramAfterTheKeysAndTheMouse) {
  fake.input.keyHits[32] = 1;
  fake.input.closeRequests = 1;
  fake.input.x = 100;
  fake.input.y = 600;
  fake.input.buttonHeld = true;
  // The close request is handled after the keys and the mouse, so the replay and the drag have
  // both already happened when ProgramEnded is thrown.
  EXPECT_THROW(HandleInput(state, fake.platform), ProgramEnded);
  EXPECT_EQ(state.voice.SliderState, 1);
  EXPECT_EQ(QueuedTones(), 22);
  EXPECT_EQ(fake.al.calls.front(), "alcCaptureStop");
}

TEST_F(InputHandlingTest, F4EndsTheProgram) {
  fake.input.keyHits[115] = 1;
  EXPECT_THROW(Idle(), ProgramEnded);
  // Ending by F4 makes the same three AL calls as the other ways of ending.
  EXPECT_EQ(fake.al.calls.size(), 3u);
}

TEST_F(InputHandlingTest, NothingHappensWithoutInput) {
  Idle();
  Idle();
  EXPECT_EQ(state.voice.SliderState, 0);
  // 192 is the start position, step 12, which matches KeyNote 0 and OctaveOffset 12.
  EXPECT_EQ(state.voice.RangeSliderX, 192);
  EXPECT_EQ(QueuedTones(), 0);
  EXPECT_TRUE(fake.audio.played.empty());
  EXPECT_TRUE(fake.console.lines.empty());
  EXPECT_TRUE(fake.al.calls.empty());
}

}  // namespace
}  // namespace tralindo
