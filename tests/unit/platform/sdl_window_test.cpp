// The SDL window's input translation and presenting, run on SDL's dummy video
// driver with events pushed into SDL's queue, so no display is needed.
#include "platform/sdl_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/runtime_error.h"
#include "support/fakes.h"

namespace tralindo {
namespace {

using SteadyClock = std::chrono::steady_clock;

class SdlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    os.title = u"Quillon Music Education Software   Trainer caption";
  }
  void Open(int hertz = 60) {
    window.OpenGraphics(660, 760, 0, hertz, 0);
    ASSERT_TRUE(window.IsOpen());
    // Whatever SDL reports about the new window is taken in first.
    window.CloseRequested();
  }
  static void PushKey(SDL_Scancode scancode, SDL_Keycode sym, bool repeat = false) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  static void PushText(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  static void PushButton(bool down, uint8_t button, int x, int y) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  static void PushMotion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  std::vector<int32_t> DrainTyped() {
    std::vector<int32_t> typed;
    for (int32_t c; (c = window.NextTypedChar()) != 0;) typed.push_back(c);
    return typed;
  }

  Canvas canvas;
  testing::FakeOs os;
  SdlWindow window{canvas, os};
};

TEST_F(SdlWindowTest, BeforeTheWindowOpensEveryQueryAnswersNothing) {
  EXPECT_EQ(window.KeyHitCount(27), 0);
  EXPECT_EQ(window.NextTypedChar(), 0);
  EXPECT_EQ(window.PointerX(), 0);
  EXPECT_EQ(window.PointerY(), 0);
  EXPECT_FALSE(window.ButtonIsDown(1));
  EXPECT_FALSE(window.CloseRequested());
  EXPECT_FALSE(window.IsOpen());
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);  // asking did not start SDL
}

TEST_F(SdlWindowTest, OpensAFixedWindowCaptionedWithTheTitle) {
  Open();
  SDL_Window* native = window.NativeWindow();
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(std::string(SDL_GetWindowTitle(native)), ToUtf8(os.title));
  int w = 0, h = 0;
  SDL_GetWindowSize(native, &w, &h);
  EXPECT_EQ(w, 660);
  EXPECT_EQ(h, 760);
  EXPECT_EQ(SDL_GetWindowFlags(native) & SDL_WINDOW_RESIZABLE, 0u);
}

TEST_F(SdlWindowTest, AVideoSystemThatDoesNotStartIsARuntimeError) {
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  EXPECT_THROW(window.OpenGraphics(660, 760, 0, 60, 0), RuntimeError);
  EXPECT_FALSE(window.IsOpen());
}

struct KeyCase {
  const char* name;
  SDL_Scancode scancode;
  SDL_Keycode sym;
  int32_t code;  // the virtual-key code counted
};

class KeyCodeTest : public SdlWindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyCodeTest, PressesAreCountedUnderTheWindowsCode) {
  const KeyCase& c = GetParam();
  Open();
  PushKey(c.scancode, c.sym);
  PushKey(c.scancode, c.sym);
  PushKey(c.scancode, c.sym, /*repeat=*/true);  // auto-repeat is no press
  EXPECT_EQ(window.KeyHitCount(c.code), 2);
  EXPECT_EQ(window.KeyHitCount(c.code), 0);  // cleared by reading
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyCodeTest,
    ::testing::Values(KeyCase{"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 27},
                      KeyCase{"space", SDL_SCANCODE_SPACE, SDLK_SPACE, 32},
                      KeyCase{"a", SDL_SCANCODE_A, SDLK_a, 65},
                      // On a French layout the key at A's place gives q: counted as Q.
                      KeyCase{"layout_letter", SDL_SCANCODE_A, SDLK_q, 81},
                      KeyCase{"digit_0", SDL_SCANCODE_0, SDLK_0, 48},
                      KeyCase{"digit_1", SDL_SCANCODE_1, SDLK_1, 49},
                      KeyCase{"digit_5", SDL_SCANCODE_5, SDLK_5, 53},
                      KeyCase{"digit_8", SDL_SCANCODE_8, SDLK_8, 56},
                      // A layout whose digit row gives other characters unshifted.
                      KeyCase{"digit_by_place", SDL_SCANCODE_2, SDLK_AMPERSAND, 50},
                      KeyCase{"f1", SDL_SCANCODE_F1, SDLK_F1, 112},
                      KeyCase{"f4", SDL_SCANCODE_F4, SDLK_F4, 115}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SdlWindowTest, KeypadDigitsAreNoDigitKeys) {
  Open();
  PushKey(SDL_SCANCODE_KP_1, SDLK_KP_1);
  PushKey(SDL_SCANCODE_KP_0, SDLK_KP_0);
  EXPECT_EQ(window.KeyHitCount(49), 0);
  EXPECT_EQ(window.KeyHitCount(48), 0);
}

TEST_F(SdlWindowTest, CountsAreKeptPerKey) {
  Open();
  PushKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  PushKey(SDL_SCANCODE_SPACE, SDLK_SPACE);
  PushKey(SDL_SCANCODE_SPACE, SDLK_SPACE);
  EXPECT_EQ(window.KeyHitCount(32), 2);
  EXPECT_EQ(window.KeyHitCount(27), 1);
  EXPECT_EQ(window.KeyHitCount(65), 0);
  EXPECT_EQ(window.KeyHitCount(-1), 0);
  EXPECT_EQ(window.KeyHitCount(100000), 0);
}

TEST_F(SdlWindowTest, TypedCharactersComeInOrderAsUtf16Units) {
  Open();
  PushText("H");
  PushKey(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
  PushText("\xC3\xA9\xE2\x82\xAC");  // é €
  PushKey(SDL_SCANCODE_TAB, SDLK_TAB);
  PushKey(SDL_SCANCODE_RETURN, SDLK_RETURN);
  PushKey(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER);
  PushKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  PushText("\xF0\x9D\x84\x9E");  // U+1D11E, a surrogate pair
  PushKey(SDL_SCANCODE_F1, SDLK_F1);  // gives no character
  EXPECT_EQ(DrainTyped(), (std::vector<int32_t>{'H', 8, 0xE9, 0x20AC, 9, 13, 13, 27, 0xD834, 0xDD1E}));
  EXPECT_EQ(window.NextTypedChar(), 0);
}

TEST_F(SdlWindowTest, ANeglectedQueueKeepsTheNewestCharacters) {
  Open();
  for (int i = 0; i < 300; ++i) PushText(i % 2 == 0 ? "a" : "b");
  PushText("z");
  const auto typed = DrainTyped();
  ASSERT_EQ(typed.size(), SdlWindow::kMaxTypedChars);
  EXPECT_EQ(typed.back(), 'z');
}

TEST_F(SdlWindowTest, PointerFollowsMotionAndButtonEvents) {
  Open();
  PushMotion(100, 200);
  EXPECT_EQ(window.PointerX(), 100);
  EXPECT_EQ(window.PointerY(), 200);
  PushButton(true, SDL_BUTTON_LEFT, 110, 210);
  EXPECT_TRUE(window.ButtonIsDown(1));
  EXPECT_FALSE(window.ButtonIsDown(2));
  EXPECT_EQ(window.PointerX(), 110);
  EXPECT_EQ(window.PointerY(), 210);
  PushButton(true, SDL_BUTTON_RIGHT, 110, 210);
  EXPECT_TRUE(window.ButtonIsDown(2));
  PushButton(false, SDL_BUTTON_LEFT, 130, 240);
  EXPECT_FALSE(window.ButtonIsDown(1));
  EXPECT_TRUE(window.ButtonIsDown(2));
  EXPECT_EQ(window.PointerX(), 130);  // the place of the release
  EXPECT_EQ(window.PointerY(), 240);
  EXPECT_FALSE(window.ButtonIsDown(0));
  EXPECT_FALSE(window.ButtonIsDown(99));
}

TEST_F(SdlWindowTest, CloseRequestIsReportedOnceForEitherWay) {
  Open();
  EXPECT_FALSE(window.CloseRequested());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_TRUE(window.CloseRequested());
  EXPECT_FALSE(window.CloseRequested());
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(window.NativeWindow());
  SDL_PushEvent(&close);
  EXPECT_TRUE(window.CloseRequested());
  EXPECT_FALSE(window.CloseRequested());
}

TEST_F(SdlWindowTest, TheCanvasIsCopiedOnlyWhenItChanged) {
  Open();
  window.PresentFrame(-1);
  EXPECT_EQ(window.Uploads(), 1);
  window.PresentFrame(-1);
  window.PresentFrame(-1);
  EXPECT_EQ(window.Uploads(), 1);
  canvas.FillRect(1, 1, 5, 5);
  window.PresentFrame(-1);
  EXPECT_EQ(window.Uploads(), 2);
  canvas.SetDrawColour(9, 9, 9);  // no drawing: nothing to copy
  window.PresentFrame(-1);
  EXPECT_EQ(window.Uploads(), 2);
}

// Lower bounds only: a frame may come late on a busy machine, never early.
TEST_F(SdlWindowTest, FramesArePacedToTheRate) {
  Open(60);
  window.PresentFrame(-1);
  const auto start = SteadyClock::now();
  for (int i = 0; i < 30; ++i) window.PresentFrame(-1);
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start);
  EXPECT_GE(elapsed.count(), 480);  // 30 frames of 16.7 ms, give or take a millisecond
}

TEST_F(SdlWindowTest, PollingAHeldButtonOrAnEmptyQueueWaits) {
  Open();
  PushButton(true, SDL_BUTTON_LEFT, 5, 5);
  ASSERT_TRUE(window.ButtonIsDown(1));
  auto start = SteadyClock::now();
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(window.ButtonIsDown(1));
  EXPECT_GE(SteadyClock::now() - start, std::chrono::milliseconds(20));
  start = SteadyClock::now();
  for (int i = 0; i < 20; ++i) ASSERT_EQ(window.NextTypedChar(), 0);
  EXPECT_GE(SteadyClock::now() - start, std::chrono::milliseconds(20));
}

}  // namespace
}  // namespace tralindo
