// The program's window on SDL2: shows the canvas and turns the window's
// events into the polled input the program asks for.
//
// - OpenGraphics opens a window with a client area of width by height, not
//   resizable, captioned with the application title, and starts text input.
//   A window that cannot be opened is a run-time error.
// - PresentFrame uploads the canvas only when its Generation() changed since
//   the last upload and shows it again only then or when the window system
//   asks for a repaint; it handles pending events and then sleeps until the
//   frame's due time (1000 / hertz ms after the previous one), never spinning.
//   A caller that falls more than a frame behind starts a fresh schedule.
// - Every input query handles the pending events first (looking at most once
//   every half millisecond, which keeps a dozen queries a turn cheap). Before
//   the window is open the queries answer 0 / false.
// - Key presses are counted per Windows virtual-key code (Escape 27, Space 32,
//   main-keyboard digits 48..57, letters 65..90 by the key's letter, F1..F12
//   112..123), without auto-repeat; a count is cleared when read.
// - Typed characters: the UTF-16 code units of text input, plus 8, 9, 13 and
//   27 for Backspace, Tab, Return (either Enter key) and Escape. At most
//   kMaxTypedChars wait; older ones are dropped first.
// - NextTypedChar, when no character waits, and ButtonIsDown, when the button
//   is held and nothing new came, wait up to 2 ms for the next event, so the
//   polling loops built on them (waiting for a key, for the release) do not
//   spin.
// - Mouse buttons: 1 left, 2 right, 3 middle. The pointer position is that of
//   the last motion or button event, in client pixels.
// - CloseRequested is true once after the window was asked to close (the
//   close box, or the session asking the program to quit).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>

#include "platform/canvas.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/os.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace tralindo {

class SdlWindow : public Display, public Input {
 public:
  static constexpr size_t kMaxTypedChars = 256;

  SdlWindow(Canvas& canvas, Os& os);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  void OpenGraphics(int32_t width, int32_t height, int32_t depth, int32_t hertz,
                    int32_t flags) override;
  void PresentFrame(int32_t sync) override;

  int32_t KeyHitCount(int32_t code) override;
  int32_t NextTypedChar() override;
  int32_t PointerX() override;
  int32_t PointerY() override;
  bool ButtonIsDown(int32_t button) override;
  bool CloseRequested() override;

  bool IsOpen() const { return window_ != nullptr; }
  // The SDL window (null before OpenGraphics), for its caption and size.
  SDL_Window* NativeWindow() const { return window_; }
  // How many times the canvas was copied to the window so far.
  int64_t Uploads() const { return uploads_; }

 private:
  // Handles every pending event; true when there was at least one.
  bool PumpEvents();
  // Waits up to 2 ms for an event and handles it with any that follow it.
  void WaitBriefly();
  void Handle(const SDL_Event& event);
  void Pace();

  Canvas& canvas_;
  Os& os_;
  bool sdlStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool uploaded_ = false;          // the texture holds some generation
  uint64_t uploadedGeneration_ = 0;
  int64_t uploads_ = 0;
  bool needsRepaint_ = true;
  int32_t hertz_ = 60;
  double nextFrameMs_ = 0;         // due time of the next frame, SDL ticks
  std::array<int32_t, 256> keyHits_{};
  std::deque<char16_t> typed_;
  int32_t pointerX_ = 0;
  int32_t pointerY_ = 0;
  uint32_t buttons_ = 0;           // bit n - 1 set while button n is held
  bool closeRequested_ = false;
  std::chrono::steady_clock::time_point lastPump_{};
};

}  // namespace tralindo
