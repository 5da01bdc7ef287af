/*
 * Tests for KnopfType, the on-screen button: Create, label layout, tint and label colour, the
 * blink cycle, Malen over all slots and the KlickAuf hit test. Drawing tests compare a
 * ScreenFixture canvas against a reference canvas, or read exact pixel colours in the button
 * rectangle. The fixture gives every button a solid 126 by 69 yellow image, so a tinted button
 * shows up as a changed pixel colour. KlickAuf is driven through a scripted button and pointer, as
 * in the input tests.
 */
#include "trainer/knopf_type.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "support/param_names.h"
#include "support/screen_fixture.h"
#include "trainer/program_state.h"
#include "trainer/screen_text.h"

namespace tralindo {
namespace {

using testing::ColourName;
using testing::CountColour;

// The button image is solid (255, 255, 0), so this is the colour an untinted button shows.
constexpr uint32_t kImage = Rgb(255, 255, 0);
// A button with Color 1 shows its image in this darker tint.
constexpr uint32_t kImageGrey = Rgb(200, 200, 0);

struct ButtonsTest : testing::ScreenFixture {
  void SetUp() override {
    ScreenFixture::SetUp();
    // The image has the same size as the standard button, so it covers the button rectangle
    // exactly.
    state.resources.ButtonImage = testing::SolidImage(126, 69, 255, 255, 0);
  }
  std::shared_ptr<KnopfType> Put(int32_t nr, int32_t x, int32_t y, const Text& text,
                                 int32_t aktiv = 1) {
    // Unlike Create alone, this stores the button in the slot of its number, where Malen and
    // KlickAuf look for it.
    state.Buttons[static_cast<size_t>(nr)] = KnopfType::Create(nr, x, y, text, 0, aktiv);
    return state.Buttons[static_cast<size_t>(nr)];
  }
};

TEST_F(ButtonsTest, CreateSetsTheFieldsAndTheStandardSize) {
  const auto b = KnopfType::Create(12, 350, 350, u"kleine|Terz", 1, 0);
  EXPECT_EQ(b->Nr, 12);
  EXPECT_EQ(b->X, 350);
  EXPECT_EQ(b->Y, 350);
  EXPECT_EQ(b->B, 126);
  EXPECT_EQ(b->H, 69);
  EXPECT_EQ(b->Text, u"kleine|Terz");
  EXPECT_EQ(b->Color, 1);
  EXPECT_EQ(b->Aktiv, 0);
  EXPECT_EQ(b->da, 0);
  EXPECT_EQ(b->Blink, 0);
  EXPECT_EQ(b->BlinkTimer, 0);
  // Create only builds the button; it fills no slot of the state.
  for (const auto& slot : state.Buttons) EXPECT_EQ(slot, nullptr);
}

// ---- Labels --------------------------------------------------------------

struct LabelCase {
  // The label as given to Create.
  Text text;
  // The value Male leaves in da, which is one past the index of the first '|', or 0 when there is
  // none.
  int32_t da;
  std::vector<std::pair<Text, int>> lines;  // text and its centre below Y
};

class ButtonLabelTest : public ButtonsTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(ButtonLabelTest, LinesAreCentredOnTheButton) {
  const LabelCase c = GetParam();
  ASSERT_NE(state.resources.ButtonFont, nullptr);
  auto b = Put(12, 350, 350, c.text);
  // Male draws the button and sets da as a result of laying out the label.
  b->Male(state, canvas, fake.clock);
  EXPECT_EQ(b->da, c.da);

  const auto ref = ReferenceCanvas();
  ref->SetDrawColour(255, 255, 255);
  ref->DrawImageAt(state.resources.ButtonImage.get(), 350, 350, 0);
  ref->SetDrawColour(1, 1, 1);
  ref->SelectFont(state.resources.ButtonFont.get());
  // The reference draws each line centred at X + 63, half the width, at its height below Y.
  for (const auto& [line, dy] : c.lines) DrawTextCentered(*ref, line, 350 + 63, 350 + dy);
  testing::ExpectSameRegion(canvas, *ref, 0, 0, canvas.Width() - 1, canvas.Height() - 1);
  // Some of the ink must have the exact black (1, 1, 1), which LabelColour relies on.
  EXPECT_GT(CountColour(canvas, 350, 350, 475, 418, Rgb(1, 1, 1)), 0);
}

// This tests how a long second line is cut: 120 characters after the '|'.
const Text kLong = u"x|" + Text(120, u'w');

// A plain label is one line at 34; otherwise the text splits at the first '|' only into lines at
// 23 and 46. The second line is cut to 99 characters.
INSTANTIATE_TEST_SUITE_P(Labels, ButtonLabelTest,
                         ::testing::Values(LabelCase{u"Hilfe", 0, {{u"Hilfe", 34}}},
                                           LabelCase{
                                               u"kleine|Terz", 7, {{u"kleine", 23}, {u"Terz", 46}}},
                                           LabelCase{u"|Terz", 1, {{u"", 23}, {u"Terz", 46}}},
                                           LabelCase{u"a|b|c", 2, {{u"a", 23}, {u"b|c", 46}}},
                                           LabelCase{kLong, 2, {{u"x", 23}, {Text(99, u'w'), 46}}}),
                         [](const ::testing::TestParamInfo<LabelCase>& info) {
                           const LabelCase& c = info.param;
                           return ::tralindo::testing::CaseName(c.text.substr(0, 12), "da", c.da);
                         });

// ---- Label colours and blinking ---------------------------------------------

// The colour of the label "Hilfe": the one candidate whose exact value its
// full-coverage ink shows.
std::string LabelColour(const Canvas& canvas) {
  // Only exact matches in the button rectangle count, so anti-aliased edge pixels cannot match a
  // wrong candidate.
  const std::vector<std::pair<std::string, uint32_t>> candidates = {{"black", Rgb(1, 1, 1)},
                                                                    {"mid-grey", Rgb(99, 99, 99)},
                                                                    {"white", Rgb(255, 255, 255)},
                                                                    {"grey", Rgb(200, 200, 200)}};
  std::string found = "none";
  for (const auto& [name, rgb] : candidates) {
    if (CountColour(canvas, 350, 350, 475, 418, rgb) > 0) {
      // More than one exact colour found means the label could not be told apart, and the helper
      // reports that instead of picking one.
      if (found != "none") return "several";
      found = name;
    }
  }
  return found;
}

struct StateCase {
  int32_t aktiv;
  int32_t blink;
  int32_t color;
  std::string label;
  uint32_t image;
};

class ButtonStateTest : public ButtonsTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(ButtonStateTest, ImageTintAndLabelColour) {
  const StateCase c = GetParam();
  auto b = Put(10, 350, 350, u"Hilfe", c.aktiv);
  b->Blink = c.blink;
  b->BlinkTimer = 5000;  // not yet run out at the clock's 1000
  b->Color = c.color;
  // In these cases an active button with a blink phase of 1 or 2 shows its label in the tint,
  // white or grey. Any inactive one shows mid-grey, and blink 0 or -1 shows black.
  b->Male(state, canvas, fake.clock);
  EXPECT_EQ(Px(351, 351), c.image) << ColourName(Px(351, 351));
  EXPECT_EQ(Px(475, 418), c.image);
  EXPECT_EQ(LabelColour(canvas), c.label);
  // Neither phase nor timer move while nothing fires.
  EXPECT_EQ(b->Blink, c.blink);
  EXPECT_EQ(b->BlinkTimer, 5000);
}

// Aktiv 0 and 2 both give the inactive look, while Color alone decides the image tint.
INSTANTIATE_TEST_SUITE_P(
    States, ButtonStateTest,
    ::testing::Values(StateCase{1, 0, 0, "black", kImage}, StateCase{1, 0, 1, "black", kImageGrey},
                      StateCase{1, -1, 0, "black", kImage}, StateCase{0, 0, 0, "mid-grey", kImage},
                      StateCase{0, 1, 0, "mid-grey", kImage},
                      StateCase{2, 0, 1, "mid-grey", kImageGrey},
                      // Blinking between firings: the label takes the tint.
                      StateCase{1, 1, 0, "white", kImage}, StateCase{1, 2, 1, "grey", kImageGrey}),
    [](const ::testing::TestParamInfo<StateCase>& info) {
      const StateCase& c = info.param;
      return ::tralindo::testing::CaseName("aktiv", c.aktiv, "blink", c.blink, "color", c.color);
    });

TEST_F(ButtonsTest, InactiveButtonKeepsItsBlinkPhaseAndTimerEvenWhenRunOut) {
  auto b = Put(10, 350, 350, u"Hilfe", 0);
  b->Blink = 1;
  b->BlinkTimer = 0;
  fake.clock.now = 90000;
  // The timer has run out, yet Male changes neither phase nor timer for an inactive button.
  b->Male(state, canvas, fake.clock);
  EXPECT_EQ(b->Blink, 1);
  EXPECT_EQ(b->BlinkTimer, 0);
  EXPECT_EQ(LabelColour(canvas), "mid-grey");
}

struct BlinkStep {
  int32_t now;
  std::string label;
  int32_t blinkAfter;
  int32_t timerAfter;
};

struct BlinkCase {
  int32_t color;
  int32_t startTimer;
  std::vector<BlinkStep> steps;
};

class BlinkCycleTest : public ButtonsTest, public ::testing::WithParamInterface<BlinkCase> {};

TEST_P(BlinkCycleTest, LabelFlashesDarkOnceAtEveryFiring) {
  const BlinkCase c = GetParam();
  auto b = Put(10, 350, 350, u"Hilfe");
  b->Color = c.color;
  b->Blink = 1;
  b->BlinkTimer = c.startTimer;
  // The steps share one button, so each step starts from the phase and timer that the one before
  // it left.
  for (const BlinkStep& step : c.steps) {
    SCOPED_TRACE(step.now);
    fake.clock.now = step.now;
    b->Male(state, canvas, fake.clock);
    EXPECT_EQ(LabelColour(canvas), step.label);
    EXPECT_EQ(b->Blink, step.blinkAfter);
    EXPECT_EQ(b->BlinkTimer, step.timerAfter);
  }
}

// A firing happens when now is strictly past BlinkTimer. It shows mid-grey when leaving phase 1
// and black when leaving phase 2, swaps the phase and sets the timer to now + 1000. In the wrap
// case, INT32_MIN + 50 counts as 151 past INT32_MAX - 100, so the timer fires.
INSTANTIATE_TEST_SUITE_P(
    Cycles, BlinkCycleTest,
    ::testing::Values(
        // A new button's timer is 0: it fires at once, mid-grey first.
        BlinkCase{0,
                  0,
                  {{1000, "mid-grey", 2, 2000},
                   {1200, "white", 2, 2000},
                   {2000, "white", 2, 2000},  // not strictly past
                   {2001, "black", 1, 3001},
                   {2201, "white", 1, 3001},
                   {3002, "mid-grey", 2, 4002}}},
        // The selected button shows grey between firings.
        BlinkCase{
            1, 0, {{1000, "mid-grey", 2, 2000}, {1400, "grey", 2, 2000}, {2100, "black", 1, 3100}}},
        // Across the wrap of the 32-bit clock.
        BlinkCase{0,
                  INT32_MAX - 100,
                  {{INT32_MAX - 200, "white", 1, INT32_MAX - 100},
                   {INT32_MIN + 50, "mid-grey", 2, INT32_MIN + 1050}}}),
    [](const ::testing::TestParamInfo<BlinkCase>& info) {
      const BlinkCase& c = info.param;
      return ::tralindo::testing::CaseName("color", c.color, "timer", c.startTimer);
    });

// ---- Drawing all buttons -------------------------------------------------------

TEST_F(ButtonsTest, MalenDrawsTheFilledSlotsInSlotOrder) {
  // Two buttons on one place: the later slot's drawing lies on top.
  auto grey = Put(3, 100, 100, u"");
  // Slot 3 is grey and slot 5 is yellow at the same place, so the colour at (101, 101) shows which
  // slot was drawn last.
  grey->Color = 1;
  Put(5, 100, 100, u"");
  Put(19, 500, 600, u"");
  // Malen draws each filled slot with its own Male, in slot order.
  KnopfType::Malen(state, canvas, fake.clock);
  EXPECT_EQ(Px(101, 101), kImage);
  EXPECT_EQ(Px(501, 601), kImage);

  // Swapping the colours makes the later slot 5 grey, so the grey tint now lies on top.
  state.Buttons[5]->Color = 1;
  state.Buttons[3]->Color = 0;
  KnopfType::Malen(state, canvas, fake.clock);
  EXPECT_EQ(Px(101, 101), kImageGrey);
  // Nothing is drawn for the empty slots.
  EXPECT_EQ(
      CountColour(canvas, 0, 0, 659, 759, kImage) + CountColour(canvas, 0, 0, 659, 759, kImageGrey),
      2 * 126 * 69);
}

// ---- Clicks ----------------------------------------------------------------

struct ClickCase {
  // With held false the first query already reports the button up.
  bool held;
  int pressX, pressY;
  int releaseX, releaseY;
  // The number KlickAuf returns; 0 when no active button is under the release.
  int32_t result;
  // The console lines expected, one per button found under the release.
  std::vector<std::string> lines;
};

class KlickAufTest : public ButtonsTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(KlickAufTest, HitTestsWhereTheButtonIsReleased) {
  const ClickCase c = GetParam();
  Put(10, 350, 500, u"Prime");
  Put(11, 350, 425, u"Sekunde", 0);
  Put(2, 500, 100, u"Anspielen");
  fake.input.x = c.pressX;
  fake.input.y = c.pressY;
  // Held for three queries, released at the fourth, where the pointer has moved.
  if (c.held) {
    fake.input.buttonScript = {true, true, true, false};
  } else {
    fake.input.buttonScript = {false};
  }
  // The pointer moves just before the last scripted query, so only the release point is
  // hit-tested.
  fake.input.onButtonQuery = [&] {
    if (fake.input.buttonScript.size() == 1) {
      fake.input.x = c.releaseX;
      fake.input.y = c.releaseY;
    }
  };
  fake.input.buttonHeld = false;
  EXPECT_EQ(KnopfType::KlickAuf(state, fake.input, fake.console), c.result);
  EXPECT_EQ(fake.console.lines, c.lines);
  // A press not held is decided at its first query, and a held one waits through all four.
  EXPECT_EQ(fake.input.buttonQueries, c.held ? 4 : 1);
}

// The Prime button covers 350 < x < 476 and 500 < y < 569, so 351..475 and 501..568 are inside.
INSTANTIATE_TEST_SUITE_P(
    Clicks, KlickAufTest,
    ::testing::Values(ClickCase{false, 400, 530, 400, 530, 0, {}},  // not held: no wait, no line
                      ClickCase{true, 400, 530, 400, 530, 10, {"10"}},
                      ClickCase{true, 400, 530, 351, 501, 10, {"10"}},
                      ClickCase{true, 400, 530, 475, 568, 10, {"10"}},
                      // On the border is outside, on all four sides.
                      ClickCase{true, 400, 530, 350, 530, 0, {}},
                      ClickCase{true, 400, 530, 476, 530, 0, {}},
                      ClickCase{true, 400, 530, 400, 500, 0, {}},
                      ClickCase{true, 400, 530, 400, 569, 0, {}},
                      // Pressed on a button, released outside every button.
                      ClickCase{true, 400, 530, 20, 20, 0, {}},
                      // Pressed outside, released over an active button.
                      ClickCase{true, 20, 20, 560, 130, 2, {"2"}},
                      // Released over an inactive button: its number is printed, nothing returned.
                      ClickCase{true, 400, 450, 400, 450, 0, {"11"}}),
    [](const ::testing::TestParamInfo<ClickCase>& info) {
      const ClickCase& c = info.param;
      return ::tralindo::testing::CaseName(c.held ? "pressed_at" : "not_held_at", c.pressX,
                                           c.pressY, "released_at", c.releaseX, c.releaseY);
    });

TEST_F(ButtonsTest, KlickAufReturnsTheFirstActiveButtonInSlotOrder) {
  Put(5, 350, 500, u"", 0);
  Put(10, 350, 500, u"");
  Put(12, 350, 500, u"");
  fake.input.x = 400;
  fake.input.y = 530;
  // Held at the first query, released at the second.
  fake.input.buttonScript = {true, false};
  // Slot 5 is inactive and only printed. Slot 10 is the first active one and is returned, so slot
  // 12 is never reached or printed.
  EXPECT_EQ(KnopfType::KlickAuf(state, fake.input, fake.console), 10);
  EXPECT_EQ(fake.console.lines, (std::vector<std::string>{"5", "10"}));
}

}  // namespace
}  // namespace tralindo
