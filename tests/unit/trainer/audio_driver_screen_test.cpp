#include "trainer/audio_driver_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/embedded_archive.h"
#include "platform/font.h"
#include "support/fakes.h"
#include "support/param_names.h"
#include "trainer/program_state.h"

namespace tralindo {
namespace {

constexpr uint32_t kPanel = Rgb(255, 255, 155);
constexpr uint32_t kInk = Rgb(51, 51, 1);

class AudioDriverScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.streams.RegisterIncbin(u"RB5.ZIP", EmbeddedArchiveData(), EmbeddedArchiveSize());
    state.resources.LargeFont =
        LoadFontFromUrl(fake.streams, u"ZIP::Incbin::RB5.ZIP//arial.ttf", 48, 0);
    state.resources.ButtonFont =
        LoadFontFromUrl(fake.streams, u"ZIP::Incbin::RB5.ZIP//arial.ttf", 20, 0);
    ASSERT_TRUE(state.resources.LargeFont && state.resources.ButtonFont);
    SetNames({u"A0", u"A1", u"A2", u"A3", u"A4", u"Null"});
    // The keys that type characters: digits, letters, Space and Escape.
    auto& keyOf = fake.input.keyOfChar;
    for (int32_t c = '0'; c <= '9'; ++c) keyOf[c] = c;
    for (int32_t c = 'A'; c <= 'Z'; ++c) keyOf[c] = keyOf[c + ('a' - 'A')] = c;
    keyOf[key::kSpace] = key::kSpace;
    keyOf[key::kEscape] = key::kEscape;
    // Every poll for a typed character takes a millisecond; the scripted
    // characters arrive at their times, each with the press of its key.
    fake.input.onTypedQuery = [this] {
      fake.clock.Advance(1);
      while (!arrivals.empty() && !ClockIsPast(arrivals.front().first, fake.clock.now)) {
        const int32_t code = arrivals.front().second;
        fake.input.typed.push_back(code);
        const auto key = fake.input.keyOfChar.find(code);
        if (key != fake.input.keyOfChar.end()) ++fake.input.keyHits[key->second];
        arrivals.pop_front();
      }
    };
    fake.display.onPresent = [this] { frames.push_back(fake.canvas.Pixels()); };
  }

  void SetNames(std::vector<Text> names) { state.audio.AudioDriverNames = std::move(names); }

  // A character typed `ms` after the screen was opened.
  void TypeAt(int32_t ms, int32_t code) {
    arrivals.emplace_back(ClockAdd(fake.clock.now, ms), code);
  }

  std::vector<std::string> TasteLines() const {
    std::vector<std::string> out;
    for (const auto& line : fake.console.lines) {
      if (line.rfind("Taste ", 0) == 0) out.push_back(line);
    }
    return out;
  }

  // True when a pixel of the ink colour lies in rows [y0, y1) and columns [x0, x1) of a frame.
  static bool InkIn(const std::vector<uint32_t>& frame, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        if (frame[static_cast<size_t>(y * Canvas::kWidth + x)] == kInk) return true;
      }
    }
    return false;
  }
  static uint32_t At(const std::vector<uint32_t>& frame, int x, int y) {
    return frame[static_cast<size_t>(y * Canvas::kWidth + x)];
  }

  testing::FakePlatform fake;
  ProgramState state;
  std::deque<std::pair<int32_t, int32_t>> arrivals;
  std::vector<std::vector<uint32_t>> frames;
};

TEST_F(AudioDriverScreenTest, SwitchesToTheDriverAndClosesAfterThreeSeconds) {
  const int32_t start = fake.clock.now;
  AudioDriverScreen(state, fake.platform, 3);
  EXPECT_EQ(fake.audio.selected, std::vector<std::string>{"A3"});
  EXPECT_EQ(fake.console.lines,
            (std::vector<std::string>{"A0", "A1", "A2", "A3", "A4", "Null", "Taste 1"}));
  ASSERT_EQ(frames.size(), 1u);
  const auto& f = frames[0];
  // The panel with its frame of two pixels, over the unchanged back buffer.
  EXPECT_EQ(At(f, 90, 70), Rgb(1, 1, 1));
  EXPECT_EQ(At(f, 91, 669), Rgb(1, 1, 1));
  EXPECT_EQ(At(f, 489, 300), Rgb(1, 1, 1));
  EXPECT_EQ(At(f, 92, 72), kPanel);
  EXPECT_EQ(At(f, 487, 667), kPanel);
  EXPECT_EQ(At(f, 490, 300), 0u);
  EXPECT_EQ(At(f, 300, 670), 0u);
  // The title, then one line per listed driver 25 pixels apart; "Null" is not drawn.
  EXPECT_TRUE(InkIn(f, 92, 80, 488, 140));
  for (int k = 0; k < 5; ++k) EXPECT_TRUE(InkIn(f, 120, 145 + 25 * k, 480, 165 + 25 * k)) << k;
  EXPECT_FALSE(InkIn(f, 92, 268, 488, 370));
  EXPECT_FALSE(InkIn(f, 92, 72, 119, 668)) << "every line starts at x 120";
  // The two outcome lines at 25 x (count + 10) and 25 x (count + 12).
  EXPECT_TRUE(InkIn(f, 120, 375, 480, 395));
  EXPECT_TRUE(InkIn(f, 120, 425, 480, 445));
  EXPECT_FALSE(InkIn(f, 92, 400, 488, 422));
  EXPECT_FALSE(InkIn(f, 92, 450, 488, 668));
  // The wait starts after the frame is presented and ends past its deadline.
  const int32_t elapsed = fake.clock.now - start;
  EXPECT_GT(elapsed, 16 + 3000);
  EXPECT_LT(elapsed, 16 + 3000 + 5);
}

TEST_F(AudioDriverScreenTest, NumberBeyondTheListShowsTheErrorLineWithoutSwitching) {
  AudioDriverScreen(state, fake.platform, 5);
  EXPECT_TRUE(fake.audio.selected.empty());
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(InkIn(frames[0], 120, 375, 480, 395));
  EXPECT_FALSE(InkIn(frames[0], 92, 400, 488, 668));
}

TEST_F(AudioDriverScreenTest, DriverThatDoesNotStartShowsTheErrorLine) {
  fake.audio.selectResult["A1"] = 0;
  AudioDriverScreen(state, fake.platform, 1);
  EXPECT_EQ(fake.audio.selected, std::vector<std::string>{"A1"});
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(InkIn(frames[0], 120, 375, 480, 395));
  EXPECT_FALSE(InkIn(frames[0], 92, 400, 488, 668));
}

TEST_F(AudioDriverScreenTest, CharactersTypedBeforeTheWaitAreDropped) {
  // The digit that opened the screen and another key still wait in the queue.
  fake.input.typed = {51, 49};
  AudioDriverScreen(state, fake.platform, 3);
  EXPECT_EQ(fake.audio.selected, std::vector<std::string>{"A3"});
  EXPECT_EQ(TasteLines(), std::vector<std::string>{"Taste 1"});
}

// The screen reads characters, not key presses: of the presses behind the
// characters it reads, it uses up only its answer's, so that the exercise
// screen does not act on that key again; Escape stays counted for the main
// loop, which ends the program after the exercise.
struct PressCase {
  const char* name;
  std::map<int32_t, int32_t> hitsBefore;  // presses counted when the screen opens
  std::deque<int32_t> waiting;            // characters typed before it opened
  int32_t answer;                         // typed in the screen; 0: none
  std::map<int32_t, int32_t> hitsAfter;   // presses still counted when it closed
  std::vector<int32_t> taken;             // the keys whose press it used up
};

class KeyPressTest : public AudioDriverScreenTest,
                     public ::testing::WithParamInterface<PressCase> {};

TEST_P(KeyPressTest, OnlyTheAnswersPressIsUsedUpAndEscapeNever) {
  const PressCase& c = GetParam();
  fake.input.keyHits = c.hitsBefore;
  fake.input.typed = c.waiting;
  if (c.answer != 0) TypeAt(500, c.answer);
  AudioDriverScreen(state, fake.platform, 1);
  EXPECT_EQ(fake.input.keyHits, c.hitsAfter);
  EXPECT_EQ(fake.input.pressesTaken, c.taken);
  const std::string first = "Taste " + std::to_string(c.answer != 0 ? c.answer : 1);
  ASSERT_FALSE(TasteLines().empty());
  EXPECT_EQ(TasteLines().front(), first);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, KeyPressTest,
    ::testing::Values(
        // Escape pressed during the exercise, then the digit 1 that opened
        // the screen (whose press the exercise screen has read).
        PressCase{"escape_waiting_when_the_screen_opens", {{27, 1}}, {27, 49}, 0, {{27, 1}}, {}},
        PressCase{"letter_waiting_when_the_screen_opens", {{65, 1}}, {97, 49}, 0, {{65, 1}}, {}},
        PressCase{"escape_typed_in_the_screen", {}, {49}, 27, {{27, 1}}, {}},
        PressCase{
            "escape_typed_in_the_screen_after_another", {{27, 1}}, {27, 49}, 27, {{27, 2}}, {}},
        PressCase{"digit_typed_in_the_screen", {}, {49}, 50, {}, {50}},
        PressCase{"digit_that_closes_the_screen", {}, {49}, 52, {}, {52}},
        PressCase{"letter_typed_in_the_screen", {{27, 1}}, {27, 49}, 97, {{27, 1}}, {65}},
        PressCase{"space_typed_in_the_screen", {}, {49}, 32, {}, {32}},
        PressCase{"character_of_no_counted_key", {{27, 1}}, {49}, 0xE9, {{27, 1}}, {}}),
    ::tralindo::testing::ParamName());

TEST_F(AudioDriverScreenTest, CharacterThatComesWithTheTimeOutKeepsItsPress) {
  // The wait's deadline is 3,000 ms after the panel was presented (which
  // takes a frame); a digit that arrives on the first poll past it is no
  // answer, so its press is left for the exercise screen.
  fake.input.typed = {49};
  TypeAt(fake.display.frameMs + 3001, 50);
  AudioDriverScreen(state, fake.platform, 1);
  EXPECT_EQ(TasteLines(), std::vector<std::string>{"Taste 1"});
  EXPECT_EQ(fake.input.keyHits, (std::map<int32_t, int32_t>{{50, 1}}));
  EXPECT_TRUE(fake.input.pressesTaken.empty());
}

struct TypedCase {
  int listed;      // drivers before "Null"
  int32_t code;    // character typed in the screen
  int switchedTo;  // -1: the screen closes
};

void PrintTo(const TypedCase& c, std::ostream* os) {
  *os << c.listed << " listed, code " << c.code << ", switch to " << c.switchedTo;
}

class TypedCodeTest : public AudioDriverScreenTest,
                      public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedCodeTest, AcceptedCodesSwitchAgainOthersClose) {
  const TypedCase c = GetParam();
  std::vector<Text> names;
  for (int i = 0; i < c.listed; ++i) names.push_back(u"A" + StringFromInt(i));
  names.push_back(u"Null");
  names.push_back(u"Z");  // after "Null": neither listed nor printed
  SetNames(names);
  TypeAt(500, c.code);
  AudioDriverScreen(state, fake.platform, 0);

  std::vector<std::string> selected{"A0"};
  std::vector<std::string> taste{"Taste " + std::to_string(c.code)};
  if (c.switchedTo >= 0) {
    selected.push_back("A" + std::to_string(c.switchedTo));
    taste.push_back("Taste 1");
  }
  EXPECT_EQ(fake.audio.selected, selected);
  EXPECT_EQ(TasteLines(), taste);
  EXPECT_EQ(frames.size(), selected.size());
  // The names up to "Null" are printed in every pass.
  EXPECT_EQ(std::count(fake.console.lines.begin(), fake.console.lines.end(), "Null"),
            static_cast<long>(selected.size()));
  EXPECT_EQ(std::count(fake.console.lines.begin(), fake.console.lines.end(), "Z"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, TypedCodeTest,
    ::testing::Values(
        // Five listed drivers: the digits 0 to 2 switch, 3 and 4 close.
        TypedCase{5, 47, -1}, TypedCase{5, 48, 0}, TypedCase{5, 49, 1}, TypedCase{5, 50, 2},
        TypedCase{5, 51, -1}, TypedCase{5, 52, -1}, TypedCase{5, 65, -1}, TypedCase{5, 32, -1},
        // Fourteen: the codes after the digit nine stand for drivers 10 and 11.
        TypedCase{14, 57, 9}, TypedCase{14, 58, 10}, TypedCase{14, 59, 11}, TypedCase{14, 60, -1},
        // Two: no typed character is accepted.
        TypedCase{2, 48, -1}),
    [](const ::testing::TestParamInfo<TypedCase>& info) {
      const TypedCase& c = info.param;
      return ::tralindo::testing::CaseName(c.listed, "drivers_code", c.code);
    });

TEST_F(AudioDriverScreenTest, SeveralSwitchesInARowRedrawThePanelEachTime) {
  TypeAt(500, 50);
  TypeAt(1000, 48);
  TypeAt(1500, 52);
  AudioDriverScreen(state, fake.platform, 4);
  EXPECT_EQ(fake.audio.selected, (std::vector<std::string>{"A4", "A2", "A0"}));
  EXPECT_EQ(TasteLines(), (std::vector<std::string>{"Taste 50", "Taste 48", "Taste 52"}));
  EXPECT_EQ(frames.size(), 3u);
}

TEST_F(AudioDriverScreenTest, ListThatStartsWithNullListsNothing) {
  SetNames({u"Null", u"A0", u"A1"});
  TypeAt(500, 48);
  AudioDriverScreen(state, fake.platform, 0);
  EXPECT_TRUE(fake.audio.selected.empty());
  EXPECT_EQ(fake.console.lines, (std::vector<std::string>{"Null", "Taste 48"}));
  ASSERT_EQ(frames.size(), 1u);
  // No list line; the error line at 25 x 10.
  EXPECT_FALSE(InkIn(frames[0], 92, 145, 488, 248));
  EXPECT_TRUE(InkIn(frames[0], 120, 250, 480, 270));
  EXPECT_FALSE(InkIn(frames[0], 92, 275, 488, 668));
}

TEST_F(AudioDriverScreenTest, EmptySlotsAreSkippedAndNotNumbered) {
  SetNames({u"A0", u"", u"A1", u"Null"});
  AudioDriverScreen(state, fake.platform, 1);
  EXPECT_EQ(fake.audio.selected, std::vector<std::string>{"A1"});
  EXPECT_EQ(fake.console.lines, (std::vector<std::string>{"A0", "A1", "Null", "Taste 1"}));
}

class TimeOutTest : public AudioDriverScreenTest, public ::testing::WithParamInterface<int32_t> {};

// The three seconds hold wherever the clock stands, across its wrap too.
TEST_P(TimeOutTest, WaitsThreeSecondsFromAnyClockReading) {
  fake.clock.now = GetParam();
  const int32_t start = fake.clock.now;
  AudioDriverScreen(state, fake.platform, 0);
  const int32_t elapsed =
      static_cast<int32_t>(static_cast<uint32_t>(fake.clock.now) - static_cast<uint32_t>(start));
  EXPECT_GT(elapsed, 3016);
  EXPECT_LT(elapsed, 3021);
  EXPECT_EQ(TasteLines(), std::vector<std::string>{"Taste 1"});
}

INSTANTIATE_TEST_SUITE_P(Clock, TimeOutTest,
                         ::testing::Values(1000, -5, INT32_MAX - 1000, INT32_MIN + 10),
                         ::tralindo::testing::ParamName());

}  // namespace
}  // namespace tralindo
