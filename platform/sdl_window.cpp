#include "platform/sdl_window.h"

#include <SDL.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace tralindo {

bool SdlWindow::IsDesktopVideoDriver(const char* name) {
  return name != nullptr && (std::strcmp(name, "x11") == 0 || std::strcmp(name, "wayland") == 0);
}

SdlWindow::SdlWindow(Canvas& canvas, Os& os, VideoDrivers drivers, MillisecondTicks ticks)
    : os_(os), drivers_(drivers), presenter_(canvas), pacer_(ticks) {}

SdlWindow::~SdlWindow() {
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (sdlStarted_) SDL_Quit();
}

void SdlWindow::CheckVideoDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (drivers_ == VideoDrivers::kAny || IsDesktopVideoDriver(driver)) return;
  // With no display to reach, SDL falls back to a driver that shows nothing;
  // the program would then play and listen with no window anybody can see.
  const std::string used = driver != nullptr ? driver : "none";
  const Text display = os_.EnvironmentValue(u"DISPLAY");
  const Text wayland = os_.EnvironmentValue(u"WAYLAND_DISPLAY");
  SDL_Quit();
  sdlStarted_ = false;
  os_.RaiseRuntimeError(
      u"Cannot open the window: no X11 or Wayland display can be reached (DISPLAY " +
      (display.empty() ? Text(u"not set") : u"\"" + display + u"\"") + u", WAYLAND_DISPLAY " +
      (wayland.empty() ? Text(u"not set") : u"\"" + wayland + u"\"") + u"; SDL offered the \"" +
      FromUtf8(used) + u"\" video driver, which shows nothing)");
}

void SdlWindow::OpenGraphics(int32_t width, int32_t height, int32_t /*depth*/, int32_t hertz,
                             int32_t /*flags*/) {
  pacer_.SetRate(hertz);
  if (window_ != nullptr) return;
  if (!sdlStarted_) {
    // The trainer does not keep the screen awake, and signals end the process
    // as they normally do instead of turning into close requests.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The picture is drawn in memory and copied into the window's own
    // surface, which the window system shows directly (on X11 a shared-memory
    // image); a surface behind an accelerated renderer would go through
    // OpenGL, which on a machine without a graphics card (Xvfb, virtual
    // desktops) is emulated at several milliseconds a frame.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
      os_.RaiseRuntimeError(FromUtf8(std::string("Cannot start the display: ") + SDL_GetError()));
    sdlStarted_ = true;
    CheckVideoDriver();
  }
  const std::string title = ToUtf8(os_.ApplicationTitle());
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, SDL_WINDOW_SHOWN);
  if (window_ == nullptr)
    os_.RaiseRuntimeError(FromUtf8(std::string("Cannot open the window: ") + SDL_GetError()));
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) {
    // A window system without surfaces of its own (Wayland) gets one through
    // SDL's renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
    surface = SDL_GetWindowSurface(window_);
  }
  if (surface == nullptr)
    os_.RaiseRuntimeError(FromUtf8(std::string("Cannot draw in the window: ") + SDL_GetError()));
  SDL_StartTextInput();
  presenter_.Attach(window_, surface);
  pacer_.StartSchedule();
}

void SdlWindow::PresentFrame(int32_t /*sync*/) {
  if (window_ != nullptr) presenter_.Show();
  if (!sdlStarted_) {
    // Without a window there is nothing to show; keep the pace all the same.
    pacer_.SleepOnePeriod();
    return;
  }
  // This is where the turn takes the window's events: while it waits for the
  // frame, or at once when it is late.
  if (!pacer_.WaitForFrame([this](const SDL_Event& event) { Handle(event); })) PumpEvents();
  // The events just taken serve this turn's queries, which come within a
  // frame period of it.
  framePresented_ = true;
  eventsServeUntilMs_ = pacer_.Now() + pacer_.PeriodMs();
}

void SdlWindow::Handle(const SDL_Event& event) {
  if (event.type == SDL_WINDOWEVENT) {
    switch (event.window.event) {
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_RESTORED:
        presenter_.RepaintRequested();
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_RESIZED:
        // SDL makes the window a new surface, which holds nothing yet.
        presenter_.SurfaceReplaced();
        break;
      default:
        break;
    }
  }
  input_.Handle(event);
}

void SdlWindow::TakeEventsOutsideTurns() {
  if (!sdlStarted_) return;
  const double now = pacer_.Now();
  if (now < eventsServeUntilMs_) return;
  PumpEvents();
  // Once frames are presented, the queries of a turn that runs late share
  // this look for a frame period. Before the first frame no loop is paced,
  // and each query (start-up asking for Escape while it reads its tables)
  // looks afresh.
  if (framePresented_) eventsServeUntilMs_ = now + pacer_.PeriodMs();
}

bool SdlWindow::PumpEvents() {
  if (!sdlStarted_) return false;
  SDL_PumpEvents();
  bool any = false;
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    Handle(event);
    any = true;
  }
  return any;
}

void SdlWindow::WaitBriefly() {
  if (!sdlStarted_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return;
  }
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, 2) != 0) {
    Handle(event);
    PumpEvents();
  }
}

int32_t SdlWindow::KeyHitCount(int32_t code) {
  TakeEventsOutsideTurns();
  return input_.KeyHitCount(code);
}

int32_t SdlWindow::NextTypedChar() {
  PumpEvents();
  if (!input_.HasTypedChar()) WaitBriefly();
  return input_.NextTypedChar();
}

void SdlWindow::TakeKeyPressOfLastChar() { input_.TakeKeyPressOfLastChar(); }

int32_t SdlWindow::PointerX() {
  TakeEventsOutsideTurns();
  return input_.PointerX();
}

int32_t SdlWindow::PointerY() {
  TakeEventsOutsideTurns();
  return input_.PointerY();
}

bool SdlWindow::ButtonIsDown(int32_t button) {
  // While the button is held the caller follows a drag or waits for the
  // release: new events are looked for, and when none came it sleeps here
  // until the next event, or 2 ms.
  if (!input_.ButtonIsDown(button)) {
    TakeEventsOutsideTurns();
  } else if (!PumpEvents()) {
    WaitBriefly();
  }
  return input_.ButtonIsDown(button);
}

bool SdlWindow::CloseRequested() {
  TakeEventsOutsideTurns();
  return input_.CloseRequested();
}

}  // namespace tralindo
