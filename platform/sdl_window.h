// The program's one window on SDL2: shows the canvas and turns the window's
// events into the polled input the program asks for.
//
// - OpenGraphics opens a window with a client area of width by height, not
//   resizable, captioned with the application title, and starts text input.
//   Only a desktop's video driver (X11 or Wayland) is accepted: SDL's other
//   drivers, among them the off-screen one it falls back to when no display
//   can be reached, would run the program unseen. A window that cannot be
//   opened, or no desktop display, is a run-time error. Tests of the window
//   itself may accept any driver (VideoDrivers::kAny).
// - PresentFrame shows what changed: of the tiles the canvas marks as drawn
//   since the last frame, those whose pixels differ from what the window
//   shows are copied into the window's surface and handed to the window
//   system as rectangles; everything is shown again only when the window
//   system asks for a repaint. Then it paces: it handles the window's events
//   as they arrive while it waits for the frame's due time (1000 / hertz ms
//   after the previous one), never spinning. A caller that falls more than a
//   frame behind starts a fresh schedule.
// - Events are taken once a turn, in PresentFrame. For one frame period after
//   it, KeyHitCount, PointerX, PointerY, CloseRequested and ButtonIsDown of a
//   button not held answer from what was taken there: a paced loop pumps the
//   window's events once a turn, however many queries it makes. A query that
//   comes later, or before the first frame (while start-up reads its tables),
//   handles the pending events itself first. The two queries that waiting
//   loops are built on always look for new events: NextTypedChar, and
//   ButtonIsDown while the button is held (a loop waiting for the release);
//   when nothing new came they wait up to 2 ms for the next event, so such
//   loops do not spin. Before the window is open the queries answer 0 /
//   false.
// - Key presses are counted per Windows virtual-key code (Escape 27, Space 32,
//   main-keyboard digits 48..57, letters 65..90 by the key's letter, F1..F12
//   112..123), without auto-repeat; a count is cleared when read.
// - Typed characters: the UTF-16 code units of text input, plus 8, 9, 13 and
//   27 for Backspace, Tab, Return (either Enter key) and Escape. At most
//   kMaxTypedChars wait; older ones are dropped first. Reading a character
//   takes no key press; TakeKeyPressOfLastChar uses up the press of the key
//   that typed the character read last (each press is taken once at most).
// - Mouse buttons: 1 left, 2 right, 3 middle. The pointer position is that of
//   the last motion or button event, in client pixels.
// - CloseRequested is true once after the window was asked to close (the
//   close box, or the session asking the program to quit).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/canvas.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/os.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;
union SDL_Event;

namespace tralindo {

class SdlWindow : public Display, public Input {
 public:
  static constexpr size_t kMaxTypedChars = 256;

  enum class VideoDrivers { kDesktopOnly, kAny };
  // True for the video drivers of a desktop: "x11" and "wayland".
  static bool IsDesktopVideoDriver(const char* name);

  // A reading of milliseconds since SDL started; tests of the window may
  // hand their own clock (the default is SDL's).
  using MillisecondTicks = uint64_t (*)();

  SdlWindow(Canvas& canvas, Os& os, VideoDrivers drivers = VideoDrivers::kDesktopOnly,
            MillisecondTicks ticks = nullptr);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  void OpenGraphics(int32_t width, int32_t height, int32_t depth, int32_t hertz,
                    int32_t flags) override;
  void PresentFrame(int32_t sync) override;

  int32_t KeyHitCount(int32_t code) override;
  int32_t NextTypedChar() override;
  void TakeKeyPressOfLastChar() override;
  int32_t PointerX() override;
  int32_t PointerY() override;
  bool ButtonIsDown(int32_t button) override;
  bool CloseRequested() override;

  bool IsOpen() const { return window_ != nullptr; }
  // The SDL window (null before OpenGraphics), for its caption and size.
  SDL_Window* NativeWindow() const { return window_; }
  // How many frames copied some part of the canvas to the window so far, and
  // how many pixels they copied together.
  int64_t Uploads() const { return uploads_; }
  int64_t UploadedPixels() const { return uploadedPixels_; }
  // How many times the window system was handed something to show.
  int64_t Presents() const { return presents_; }

 private:
  // A counted key press: its virtual-key code (-1: none), and how many times
  // that key had been asked for when it was pressed.
  struct KeyPress {
    int32_t key = -1;
    uint32_t readsBefore = 0;
  };
  struct TypedChar {
    char16_t unit;
    KeyPress press;  // the press that typed it
  };

  double Now() const { return static_cast<double>(ticks_()); }
  // Handles every pending event; true when there was at least one.
  bool PumpEvents();
  // Handles the pending events unless a turn took them within the last
  // frame period.
  void TakeEventsOutsideTurns();
  // Waits up to 2 ms for an event and handles it with any that follow it.
  void WaitBriefly();
  void Handle(const SDL_Event& event);
  void Show();
  void Pace();
  void CheckVideoDriver();
  // Appends the pixel rectangle of tiles [tx0, tx1) of tile row ty, joining
  // it to the rectangle above when that one spans the same columns.
  void AddSpan(int tx0, int tx1, int ty, int width, int height);

  Canvas& canvas_;
  Os& os_;
  VideoDrivers drivers_;
  MillisecondTicks ticks_;
  bool sdlStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the window's surface as last seen
  bool surfaceCurrent_ = false;     // it holds the canvas as last shown
  std::vector<SDL_Rect> rects_;
  std::vector<size_t> openRects_, nextOpenRects_;
  int64_t uploads_ = 0;
  int64_t uploadedPixels_ = 0;
  int64_t presents_ = 0;
  bool needsRepaint_ = true;
  int32_t hertz_ = 60;
  double nextFrameMs_ = 0;  // due time of the next frame, SDL ticks
  // Until then the queries answer from the events the last turn took.
  double turnEventsServeUntilMs_ = -1.0;
  std::array<int32_t, 256> keyHits_{};
  std::array<uint32_t, 256> keyReads_{};  // how many times each key was asked for
  std::deque<TypedChar> typed_;
  KeyPress pendingPress_;   // the press whose text input may follow
  KeyPress lastCharPress_;  // the press that typed the character read last
  int32_t pointerX_ = 0;
  int32_t pointerY_ = 0;
  uint32_t buttons_ = 0;  // bit n - 1 set while button n is held
  bool closeRequested_ = false;
};

}  // namespace tralindo
