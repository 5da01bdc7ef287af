// The SDL window's input translation and presenting, run on SDL's dummy video
// driver with events pushed into SDL's queue, so no display is needed. The
// events pushed are taken at the next turn (PresentFrame), as in the program.
#include "platform/sdl_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime_error.h"
#include "support/fakes.h"

namespace tralindo {
namespace {

using SteadyClock = std::chrono::steady_clock;

class SdlWindowTest : public ::testing::Test {
 public:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    os.title = u"Quillon Music Education Software   Trainer caption";
    frozenTicks.reset();
  }
  // The window's clock: SDL's, or a reading that stands still while a test
  // sets one, so that a query is known to come within a frame of a turn.
  static inline std::optional<uint64_t> frozenTicks;
  static uint64_t Ticks() { return frozenTicks ? *frozenTicks : SDL_GetTicks64(); }
  void Open(int hertz = 60) {
    window.OpenGraphics(660, 760, 0, hertz, 0);
    ASSERT_TRUE(window.IsOpen());
    // Whatever SDL reports about the new window is taken in and acted on first.
    Turn();
    Turn();
    window.CloseRequested();
  }
  // One turn of the program: the frame is shown and the events are taken.
  void Turn() { window.PresentFrame(-1); }
  // A key typed: its press, the text it gives, its release.
  static void PushTypedKey(SDL_Scancode scancode, SDL_Keycode sym, const char* text,
                           bool repeat = false) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    PushText(text);
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  // The window's surface as the window system would show it.
  std::vector<uint32_t> Shown() const {
    SDL_Surface* surface = SDL_GetWindowSurface(window.NativeWindow());
    std::vector<uint32_t> shown;
    if (surface == nullptr) return shown;
    for (int y = 0; y < surface->h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(
          static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
      for (int x = 0; x < surface->w; ++x) shown.push_back(row[x] & 0x00FFFFFFu);
    }
    return shown;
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
  SdlWindow window{canvas, os, SdlWindow::VideoDrivers::kAny, &Ticks};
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

// The program's window accepts only a desktop's video driver: SDL's dummy
// driver here stands for the off-screen one that SDL falls back to when the
// display cannot be reached.
TEST_F(SdlWindowTest, ADriverThatShowsNothingIsARuntimeErrorForTheProgramsWindow) {
  os.env["DISPLAY"] = ":999";
  SdlWindow desktopOnly(canvas, os);
  try {
    desktopOnly.OpenGraphics(660, 760, 0, 60, 0);
    FAIL() << "the window opened on the dummy driver";
  } catch (const RuntimeError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("no X11 or Wayland display"), std::string::npos) << message;
    EXPECT_NE(message.find("\":999\""), std::string::npos) << message;
    EXPECT_NE(message.find("\"dummy\""), std::string::npos) << message;
  }
  EXPECT_FALSE(desktopOnly.IsOpen());
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);  // SDL was shut down again
}

TEST(SdlWindowDriverTest, OnlyX11AndWaylandAreDesktopDrivers) {
  EXPECT_TRUE(SdlWindow::IsDesktopVideoDriver("x11"));
  EXPECT_TRUE(SdlWindow::IsDesktopVideoDriver("wayland"));
  for (const char* other : {"offscreen", "dummy", "KMSDRM", "evdev", "X11", "", "x11 "}) {
    EXPECT_FALSE(SdlWindow::IsDesktopVideoDriver(other)) << other;
  }
  EXPECT_FALSE(SdlWindow::IsDesktopVideoDriver(nullptr));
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
  Turn();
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
  Turn();
  EXPECT_EQ(window.KeyHitCount(49), 0);
  EXPECT_EQ(window.KeyHitCount(48), 0);
}

TEST_F(SdlWindowTest, CountsAreKeptPerKey) {
  Open();
  PushKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  PushKey(SDL_SCANCODE_SPACE, SDLK_SPACE);
  PushKey(SDL_SCANCODE_SPACE, SDLK_SPACE);
  Turn();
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
  PushText("\xF0\x9D\x84\x9E");       // U+1D11E, a surrogate pair
  PushKey(SDL_SCANCODE_F1, SDLK_F1);  // gives no character
  EXPECT_EQ(DrainTyped(),
            (std::vector<int32_t>{'H', 8, 0xE9, 0x20AC, 9, 13, 13, 27, 0xD834, 0xDD1E}));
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
  Turn();
  EXPECT_EQ(window.PointerX(), 100);
  EXPECT_EQ(window.PointerY(), 200);
  PushButton(true, SDL_BUTTON_LEFT, 110, 210);
  Turn();
  EXPECT_TRUE(window.ButtonIsDown(1));
  EXPECT_FALSE(window.ButtonIsDown(2));
  EXPECT_EQ(window.PointerX(), 110);
  EXPECT_EQ(window.PointerY(), 210);
  PushButton(true, SDL_BUTTON_RIGHT, 110, 210);
  Turn();
  EXPECT_TRUE(window.ButtonIsDown(2));
  // A held button is asked for while the program waits for its release: the
  // release is seen without a turn.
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
  Turn();
  EXPECT_TRUE(window.CloseRequested());
  EXPECT_FALSE(window.CloseRequested());
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(window.NativeWindow());
  SDL_PushEvent(&close);
  Turn();
  EXPECT_TRUE(window.CloseRequested());
  EXPECT_FALSE(window.CloseRequested());
}

TEST_F(SdlWindowTest, TheCanvasIsCopiedOnlyWhenItChanged) {
  Open();
  EXPECT_EQ(window.Uploads(), 1);  // the first frame shows everything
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
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start);
  EXPECT_GE(elapsed.count(), 480);  // 30 frames of 16.7 ms, give or take a millisecond
}

TEST_F(SdlWindowTest, PollingAHeldButtonOrAnEmptyQueueWaits) {
  Open();
  PushButton(true, SDL_BUTTON_LEFT, 5, 5);
  Turn();
  ASSERT_TRUE(window.ButtonIsDown(1));
  auto start = SteadyClock::now();
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(window.ButtonIsDown(1));
  EXPECT_GE(SteadyClock::now() - start, std::chrono::milliseconds(20));
  start = SteadyClock::now();
  for (int i = 0; i < 20; ++i) ASSERT_EQ(window.NextTypedChar(), 0);
  EXPECT_GE(SteadyClock::now() - start, std::chrono::milliseconds(20));
}

// Events are taken once a turn: what arrives after it waits for the next one,
// for every query that does not wait itself and comes within a frame period.
TEST_F(SdlWindowTest, QueriesAnswerFromTheEventsTakenAtTheTurn) {
  frozenTicks = 1000;
  Open();
  PushKey(SDL_SCANCODE_SPACE, SDLK_SPACE);
  PushMotion(40, 50);
  PushButton(true, SDL_BUTTON_LEFT, 40, 50);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_EQ(window.KeyHitCount(32), 0);
  EXPECT_EQ(window.PointerX(), 0);
  EXPECT_FALSE(window.ButtonIsDown(1));
  EXPECT_FALSE(window.CloseRequested());
  Turn();
  EXPECT_EQ(window.KeyHitCount(32), 1);
  EXPECT_EQ(window.PointerX(), 40);
  EXPECT_EQ(window.PointerY(), 50);
  EXPECT_TRUE(window.ButtonIsDown(1));
  EXPECT_TRUE(window.CloseRequested());
}

// A query that no turn served within the last frame period handles the
// pending events itself: before the first frame (start-up reads its tables
// then, asking for Escape), and when the program has not presented a frame
// for a while.
TEST_F(SdlWindowTest, AQueryBeforeTheFirstFrameTakesThePendingEvents) {
  window.OpenGraphics(660, 760, 0, 60, 0);
  ASSERT_TRUE(window.IsOpen());
  PushKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  EXPECT_EQ(window.KeyHitCount(27), 1);
  PushKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  PushKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  EXPECT_EQ(window.KeyHitCount(27), 2);  // every such query looks again
  PushMotion(40, 50);
  EXPECT_EQ(window.PointerX(), 40);
  EXPECT_EQ(window.PointerY(), 50);
}

TEST_F(SdlWindowTest, AQueryAFramePeriodAfterTheTurnTakesThePendingEvents) {
  frozenTicks = 1000;
  Open();
  PushKey(SDL_SCANCODE_SPACE, SDLK_SPACE);
  PushButton(true, SDL_BUTTON_LEFT, 40, 50);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  *frozenTicks += 16;  // still within the 16.7 ms of the turn
  EXPECT_EQ(window.KeyHitCount(32), 0);
  EXPECT_FALSE(window.ButtonIsDown(1));
  *frozenTicks += 1;
  EXPECT_EQ(window.KeyHitCount(32), 1);
  // That look serves the next frame period's queries, as a turn's does.
  PushKey(SDL_SCANCODE_SPACE, SDLK_SPACE);
  EXPECT_EQ(window.KeyHitCount(32), 0);
  EXPECT_EQ(window.PointerX(), 40);
  EXPECT_TRUE(window.CloseRequested());
  *frozenTicks += 17;
  EXPECT_EQ(window.KeyHitCount(32), 1);
  // After the next turn its events serve the queries again.
  Turn();
  PushKey(SDL_SCANCODE_SPACE, SDLK_SPACE);
  EXPECT_EQ(window.KeyHitCount(32), 0);
  EXPECT_TRUE(window.ButtonIsDown(1));  // held: looks again
}

// Characters and key presses are kept apart: reading a character takes no
// press, so a press waits for KeyHitCount (Escape for the main loop) however
// many characters are read and dropped. The reader of an answer uses up the
// press of the key that typed it, so that key is not acted on again; a press
// already asked for, or used up, is not taken twice.
struct TypedKeyCase {
  const char* name;
  std::function<void()> push;
  int32_t code;       // the key asked for afterwards
  const char* reads;  // per character: 'r' read it, 't' read it and take its press
  int32_t expectedHits;
};

class TypedKeyTest : public SdlWindowTest, public ::testing::WithParamInterface<TypedKeyCase> {};

TEST_P(TypedKeyTest, OnlyTakingTheLastCharactersPressUsesItUp) {
  const TypedKeyCase& c = GetParam();
  Open();
  c.push();
  Turn();
  for (const char* r = c.reads; *r != 0; ++r) {
    EXPECT_NE(window.NextTypedChar(), 0) << (r - c.reads);
    if (*r == 't') window.TakeKeyPressOfLastChar();
  }
  EXPECT_EQ(window.KeyHitCount(c.code), c.expectedHits);
}

void PushDigit0() { SdlWindowTest::PushTypedKey(SDL_SCANCODE_0, SDLK_0, "0"); }
void PushEscape() { SdlWindowTest::PushKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); }

INSTANTIATE_TEST_SUITE_P(
    Cases, TypedKeyTest,
    ::testing::Values(
        TypedKeyCase{"digit_taken_as_an_answer", PushDigit0, 48, "t", 0},
        TypedKeyCase{"digit_read_and_dropped", PushDigit0, 48, "r", 1},
        TypedKeyCase{"digit_not_read", PushDigit0, 48, "", 1},
        TypedKeyCase{"two_digits_one_taken",
                     [] {
                       PushDigit0();
                       PushDigit0();
                     },
                     48, "t", 1},
        // A layout whose key at the place of 0 types another character.
        TypedKeyCase{"digit_key_typing_a_letter",
                     [] {
                       SdlWindowTest::PushTypedKey(SDL_SCANCODE_0, static_cast<SDL_Keycode>(0xE0),
                                                   "\xC3\xA0");
                     },
                     48, "t", 0},
        TypedKeyCase{"escape_read_and_dropped", PushEscape, 27, "r", 1},
        TypedKeyCase{"escape_then_digit_both_dropped",
                     [] {
                       PushEscape();
                       PushDigit0();
                     },
                     27, "rr", 1},
        TypedKeyCase{"escape_taken", PushEscape, 27, "t", 0},
        TypedKeyCase{"letter_taken_as_an_answer",
                     [] { SdlWindowTest::PushTypedKey(SDL_SCANCODE_A, SDLK_a, "a"); }, 65, "t", 0},
        // Text that no press of a counted key typed takes no press.
        TypedKeyCase{"text_after_a_key_without_text",
                     [] {
                       SdlWindowTest::PushKey(SDL_SCANCODE_F4, SDLK_F4);
                       SdlWindowTest::PushText("x");
                     },
                     115, "t", 1},
        TypedKeyCase{"repeated_text_takes_no_second_press",
                     [] {
                       SdlWindowTest::PushTypedKey(SDL_SCANCODE_1, SDLK_1, "1");
                       SdlWindowTest::PushTypedKey(SDL_SCANCODE_1, SDLK_1, "1");
                       SdlWindowTest::PushTypedKey(SDL_SCANCODE_1, SDLK_1, "1", /*repeat=*/true);
                     },
                     49, "ttt", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SdlWindowTest, APressAlreadyCountedIsNotTakenAgainByItsCharacter) {
  Open();
  PushTypedKey(SDL_SCANCODE_3, SDLK_3, "3");
  Turn();
  EXPECT_EQ(window.KeyHitCount(51), 1);  // the exercise screen acts on the key
  PushTypedKey(SDL_SCANCODE_3, SDLK_3, "3");
  PushTypedKey(SDL_SCANCODE_3, SDLK_3, "3");
  Turn();
  EXPECT_EQ(window.NextTypedChar(), '3');  // the first press's character: that
  window.TakeKeyPressOfLastChar();         // press was asked for, nothing to take
  EXPECT_EQ(window.NextTypedChar(), '3');  // the second press's, used up once
  window.TakeKeyPressOfLastChar();
  window.TakeKeyPressOfLastChar();
  EXPECT_EQ(window.KeyHitCount(51), 1);  // the third press still counts
}

// What the window shows is the canvas, pixel for pixel, after every frame;
// only the tiles whose pixels changed are copied.
TEST_F(SdlWindowTest, OnlyTheTilesThatChangedAreCopiedAndTheWindowShowsTheCanvas) {
  canvas.SetClearColour(109, 184, 203);
  canvas.ClearBackBuffer();
  Open();
  ASSERT_EQ(window.UploadedPixels(), 660 * 760);
  EXPECT_EQ(Shown(), canvas.Pixels());
  const int64_t presents = window.Presents();

  canvas.SetDrawColour(1, 2, 3);
  canvas.FillRect(100, 100, 5, 5);  // inside one tile
  Turn();
  EXPECT_EQ(window.UploadedPixels(), 660 * 760 + Canvas::kTile * Canvas::kTile);
  EXPECT_EQ(window.Presents(), presents + 1);
  EXPECT_EQ(Shown(), canvas.Pixels());

  // The same pixels drawn again change nothing on the screen.
  canvas.FillRect(100, 100, 5, 5);
  Turn();
  EXPECT_EQ(window.UploadedPixels(), 660 * 760 + Canvas::kTile * Canvas::kTile);
  EXPECT_EQ(window.Presents(), presents + 1);

  // A clear and a picture that differs in a few places: a full redraw copies
  // only those places.
  canvas.ClearBackBuffer();
  canvas.FillRect(100, 100, 5, 5);
  canvas.SetDrawColour(9, 9, 9);
  canvas.DrawLineSegment(0, 400, 659, 400, 1);  // one row of tiles
  canvas.FillRect(650, 750, 10, 10);            // the narrow corner tile
  const int64_t before = window.UploadedPixels();
  Turn();
  // The row of tiles of the line, and the four tiles under the corner square
  // (the last column of tiles is 4 pixels wide, the last row 8 high).
  EXPECT_EQ(window.UploadedPixels() - before,
            660 * Canvas::kTile +
                (Canvas::kTile + 660 % Canvas::kTile) * (Canvas::kTile + 760 % Canvas::kTile));
  EXPECT_EQ(Shown(), canvas.Pixels());

  // Many scattered changes, shown exactly.
  for (int i = 0; i < 200; ++i) {
    canvas.SetDrawColour(i, 255 - i, (i * 7) % 256);
    canvas.FillOval(static_cast<float>((i * 37) % 650), static_cast<float>((i * 53) % 750), 9, 7);
  }
  Turn();
  EXPECT_EQ(Shown(), canvas.Pixels());
}

TEST_F(SdlWindowTest, ARepaintRequestShowsEverythingWithoutCopying) {
  Open();
  const int64_t uploads = window.Uploads();
  const int64_t presents = window.Presents();
  SDL_Event exposed{};
  exposed.type = SDL_WINDOWEVENT;
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  exposed.window.windowID = SDL_GetWindowID(window.NativeWindow());
  SDL_PushEvent(&exposed);
  Turn();  // takes the request
  Turn();  // shows again
  EXPECT_EQ(window.Uploads(), uploads);
  EXPECT_EQ(window.Presents(), presents + 1);
}

}  // namespace
}  // namespace tralindo
