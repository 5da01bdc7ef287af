// The program's one window on SDL2: shows the canvas and turns the window's
// events into the polled input the program asks for. It composes three
// parts, each with a job of its own: SdlTilePresenter shows what changed,
// SdlFramePacer paces the turns, SdlInputTranslator turns events into key
// counts, typed characters, pointer, buttons and the close request. The
// window decides when events are taken and hands each to them.
//
// - OpenGraphics opens a window with a client area of width by height, not
//   resizable, captioned with the application title, and starts text input.
//   Only a desktop's video driver (X11 or Wayland) is accepted: SDL's other
//   drivers, among them the off-screen one it falls back to when no display
//   can be reached, would run the program unseen. A window that cannot be
//   opened, or no desktop display, is a run-time error. Tests of the window
//   itself may accept any driver (VideoDrivers::kAny).
// - PresentFrame shows what changed, then paces: it handles the window's
//   events as they arrive while it waits for the frame's due time; a turn
//   that is already late takes the pending events without waiting.
// - Events are taken once a turn, in PresentFrame. For one frame period after
//   it, KeyHitCount, PointerX, PointerY, CloseRequested and ButtonIsDown of a
//   button not held answer from what was taken there: a paced loop pumps the
//   window's events once a turn, however many queries it makes. A query that
//   comes later handles the pending events itself first, and what it took
//   serves the queries of the next frame period. Before the first frame
//   (while start-up reads its tables) every query handles them first. The two queries that waiting
//   loops are built on always look for new events: NextTypedChar, and
//   ButtonIsDown while the button is held (a loop waiting for the release);
//   when nothing new came they wait up to 2 ms for the next event, so such
//   loops do not spin. Before the window is open the queries answer 0 /
//   false.
// - Keys, typed characters, buttons and the close request are counted as
//   platform/sdl_input_translator.h tells.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/canvas.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/os.h"
#include "platform/sdl_frame_pacer.h"
#include "platform/sdl_input_translator.h"
#include "platform/sdl_tile_presenter.h"

struct SDL_Window;
union SDL_Event;

namespace tralindo {

class SdlWindow : public Display, public Input {
 public:
  static constexpr size_t kMaxTypedChars = SdlInputTranslator::kMaxTypedChars;
  // A reading of milliseconds since SDL started; tests of the window may
  // hand their own clock (the default is SDL's).
  using MillisecondTicks = SdlFramePacer::MillisecondTicks;

  enum class VideoDrivers { kDesktopOnly, kAny };
  // True for the video drivers of a desktop: "x11" and "wayland".
  static bool IsDesktopVideoDriver(const char* name);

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
  int64_t Uploads() const { return presenter_.Uploads(); }
  int64_t UploadedPixels() const { return presenter_.UploadedPixels(); }
  // How many times the window system was handed something to show.
  int64_t Presents() const { return presenter_.Presents(); }

 private:
  // Hands an event to the part whose job it is.
  void Handle(const SDL_Event& event);
  // Handles every pending event; true when there was at least one.
  bool PumpEvents();
  // Waits up to 2 ms for an event and handles it with any that follow it.
  void WaitBriefly();
  // Handles the pending events unless they were taken within the last frame
  // period (by a turn, or once frames are presented, by a query).
  void TakeEventsOutsideTurns();
  void CheckVideoDriver();

  Os& os_;
  VideoDrivers drivers_;
  SdlTilePresenter presenter_;
  SdlFramePacer pacer_;
  SdlInputTranslator input_;
  bool sdlStarted_ = false;
  SDL_Window* window_ = nullptr;
  bool framePresented_ = false;
  // Until then the queries answer from the events taken last.
  double eventsServeUntilMs_ = -1.0;
};

}  // namespace tralindo
