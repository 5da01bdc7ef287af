#include "platform/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

namespace tralindo {

namespace {

// The Windows virtual-key code of a pressed key, or -1 for keys the program
// does not ask for. Digits are taken by their place on the main keyboard (as
// Windows does on every layout), so the keypad never counts as a digit;
// letters by the letter the layout puts on the key.
int VirtualKeyOf(const SDL_Keysym& key) {
  switch (key.scancode) {
    case SDL_SCANCODE_0:
      return 48;
    case SDL_SCANCODE_1:
    case SDL_SCANCODE_2:
    case SDL_SCANCODE_3:
    case SDL_SCANCODE_4:
    case SDL_SCANCODE_5:
    case SDL_SCANCODE_6:
    case SDL_SCANCODE_7:
    case SDL_SCANCODE_8:
    case SDL_SCANCODE_9:
      return 49 + (key.scancode - SDL_SCANCODE_1);
    default:
      break;
  }
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return 65 + (key.sym - SDLK_a);
  if (key.sym >= SDLK_F1 && key.sym <= SDLK_F12) return 112 + (key.sym - SDLK_F1);
  switch (key.sym) {
    case SDLK_ESCAPE:
      return 27;
    case SDLK_SPACE:
      return 32;
    default:
      return -1;
  }
}

// The character a key gives that SDL's text input does not deliver.
int ControlCharOf(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_BACKSPACE:
      return 8;
    case SDLK_TAB:
      return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 13;
    case SDLK_ESCAPE:
      return 27;
    default:
      return 0;
  }
}

uint32_t ButtonBit(int32_t button) { return button >= 1 && button <= 32 ? 1u << (button - 1) : 0u; }

// SDL's button numbers to the program's: 1 left, 2 right, 3 middle.
int32_t ProgramButton(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 3;
    default:
      return sdlButton;
  }
}

// True when the surface keeps its pixels as the canvas does, 0x00RRGGBB in 32
// bits, so that rows can be compared and copied as they are.
bool HoldsCanvasPixels(const SDL_Surface& surface) {
  const SDL_PixelFormat& f = *surface.format;
  return f.BytesPerPixel == 4 && f.Rmask == 0x00FF0000u && f.Gmask == 0x0000FF00u &&
         f.Bmask == 0x000000FFu;
}

uint8_t* SurfaceRow(SDL_Surface& surface, int y) {
  return static_cast<uint8_t*>(surface.pixels) + static_cast<ptrdiff_t>(y) * surface.pitch;
}

}  // namespace

bool SdlWindow::IsDesktopVideoDriver(const char* name) {
  return name != nullptr && (std::strcmp(name, "x11") == 0 || std::strcmp(name, "wayland") == 0);
}

SdlWindow::SdlWindow(Canvas& canvas, Os& os, VideoDrivers drivers, MillisecondTicks ticks)
    : canvas_(canvas), os_(os), drivers_(drivers), ticks_(ticks != nullptr ? ticks : &SDL_GetTicks64) {}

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
  hertz_ = hertz > 0 ? hertz : 60;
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
  surface_ = SDL_GetWindowSurface(window_);
  if (surface_ == nullptr) {
    // A window system without surfaces of its own (Wayland) gets one through
    // SDL's renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
    surface_ = SDL_GetWindowSurface(window_);
  }
  if (surface_ == nullptr)
    os_.RaiseRuntimeError(FromUtf8(std::string("Cannot draw in the window: ") + SDL_GetError()));
  SDL_StartTextInput();
  surfaceCurrent_ = false;
  needsRepaint_ = true;
  nextFrameMs_ = Now();
}

void SdlWindow::PresentFrame(int32_t /*sync*/) {
  if (window_ != nullptr) Show();
  Pace();
}

void SdlWindow::AddSpan(int tx0, int tx1, int ty, int width, int height) {
  const int x0 = tx0 * Canvas::kTile;
  const int x1 = std::min(width, tx1 * Canvas::kTile);
  const int y0 = ty * Canvas::kTile;
  const int y1 = std::min(height, y0 + Canvas::kTile);
  if (x0 >= x1 || y0 >= y1) return;
  for (const size_t index : openRects_) {
    SDL_Rect& above = rects_[index];
    if (above.x == x0 && above.w == x1 - x0) {
      above.h += y1 - y0;
      nextOpenRects_.push_back(index);
      return;
    }
  }
  rects_.push_back(SDL_Rect{x0, y0, x1 - x0, y1 - y0});
  nextOpenRects_.push_back(rects_.size() - 1);
}

void SdlWindow::Show() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;  // nothing to draw into this frame
  if (surface != surface_) {
    surface_ = surface;
    surfaceCurrent_ = false;
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  const int width = std::min(canvas_.Width(), surface->w);
  const int height = std::min(canvas_.Height(), surface->h);
  const bool direct = HoldsCanvasPixels(*surface);
  const std::vector<uint8_t>& damage = canvas_.Damage();
  const uint32_t* pixels = canvas_.Pixels().data();
  const auto canvasRow = [&](int y) {
    return pixels + static_cast<ptrdiff_t>(y) * canvas_.Width();
  };
  // A drawn tile changed when its pixels differ from what the window shows.
  const auto differs = [&](int tx, int ty) {
    if (!direct) return true;
    const int x0 = tx * Canvas::kTile;
    const int x1 = std::min(width, x0 + Canvas::kTile);
    const int y1 = std::min(height, (ty + 1) * Canvas::kTile);
    if (x0 >= x1) return false;
    const size_t bytes = static_cast<size_t>(x1 - x0) * sizeof(uint32_t);
    for (int y = ty * Canvas::kTile; y < y1; ++y) {
      if (std::memcmp(canvasRow(y) + x0, SurfaceRow(*surface, y) + x0 * 4, bytes) != 0) return true;
    }
    return false;
  };

  rects_.clear();
  openRects_.clear();
  const int columns = canvas_.TileColumns();
  for (int ty = 0; ty < canvas_.TileRows(); ++ty) {
    nextOpenRects_.clear();
    const uint8_t* marks = damage.data() + static_cast<size_t>(ty) * static_cast<size_t>(columns);
    int spanStart = -1;
    for (int tx = 0; tx <= columns; ++tx) {
      const bool changed =
          tx < columns && (!surfaceCurrent_ || (marks[tx] != 0 && differs(tx, ty)));
      if (changed && spanStart < 0) spanStart = tx;
      if (!changed && spanStart >= 0) {
        AddSpan(spanStart, tx, ty, width, height);
        spanStart = -1;
      }
    }
    std::swap(openRects_, nextOpenRects_);
  }

  int64_t copied = 0;
  for (const SDL_Rect& r : rects_) {
    if (direct) {
      for (int y = r.y; y < r.y + r.h; ++y) {
        std::memcpy(SurfaceRow(*surface, y) + r.x * 4, canvasRow(y) + r.x,
                    static_cast<size_t>(r.w) * sizeof(uint32_t));
      }
    } else {
      SDL_ConvertPixels(
          r.w, r.h, SDL_PIXELFORMAT_RGB888, canvasRow(r.y) + r.x,
          canvas_.Width() * static_cast<int>(sizeof(uint32_t)), surface->format->format,
          SurfaceRow(*surface, r.y) + r.x * surface->format->BytesPerPixel, surface->pitch);
    }
    copied += static_cast<int64_t>(r.w) * r.h;
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  canvas_.ClearDamage();
  if (copied > 0) {
    ++uploads_;
    uploadedPixels_ += copied;
  }

  if (needsRepaint_ || !surfaceCurrent_) {
    SDL_UpdateWindowSurface(window_);
    ++presents_;
  } else if (!rects_.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
    ++presents_;
  }
  needsRepaint_ = false;
  surfaceCurrent_ = true;
}

void SdlWindow::Pace() {
  const double period = 1000.0 / hertz_;
  const double now = sdlStarted_ ? Now() : 0.0;
  if (!sdlStarted_) {
    // Without a window there is nothing to show; keep the pace all the same.
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(period * 1000)));
    return;
  }
  nextFrameMs_ += period;
  if (nextFrameMs_ < now - period) nextFrameMs_ = now;  // far behind: start afresh
  // This is where the turn takes the window's events. It sleeps until the
  // frame is due, waking for each event that arrives meanwhile, so input is
  // taken in while the window system still holds the state it was made in (a
  // key's mapping, for instance). One wake-up a frame when nothing happens:
  // the wait ends at the due time rounded up to the next millisecond. A turn
  // that is already late takes the pending events without waiting.
  bool waited = false;
  for (;;) {
    const double wait = nextFrameMs_ - Now();
    if (wait <= 0.0) break;
    waited = true;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(std::ceil(wait))) == 0) break;
    Handle(event);
  }
  if (!waited) PumpEvents();
  // The events just taken serve this turn's queries, which come within a
  // frame period of it.
  turnEventsServeUntilMs_ = Now() + period;
}

void SdlWindow::TakeEventsOutsideTurns() {
  if (!sdlStarted_ || Now() < turnEventsServeUntilMs_) return;
  PumpEvents();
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

void SdlWindow::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closeRequested_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          closeRequested_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          needsRepaint_ = true;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          // SDL makes the window a new surface, which holds nothing yet.
          surfaceCurrent_ = false;
          needsRepaint_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN: {
      // The text input that a press gives follows its key event; a repeat
      // types again without a new press.
      const int code = event.key.repeat == 0 ? VirtualKeyOf(event.key.keysym) : -1;
      if (code >= 0 && keyHits_[code] < INT32_MAX) ++keyHits_[code];
      pendingPress_ = code >= 0 ? KeyPress{code, keyReads_[code]} : KeyPress{};
      const int ch = ControlCharOf(event.key.keysym.sym);
      if (ch != 0) {
        typed_.push_back(TypedChar{static_cast<char16_t>(ch), pendingPress_});
        pendingPress_ = KeyPress{};
      }
      break;
    }
    case SDL_KEYUP:
      pendingPress_ = KeyPress{};
      break;
    case SDL_TEXTINPUT:
      for (const char16_t unit : FromUtf8(event.text.text)) {
        typed_.push_back(TypedChar{unit, pendingPress_});
        pendingPress_ = KeyPress{};  // one press, one character that it typed
      }
      break;
    case SDL_MOUSEMOTION:
      pointerX_ = event.motion.x;
      pointerY_ = event.motion.y;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      pointerX_ = event.button.x;
      pointerY_ = event.button.y;
      const uint32_t bit = ButtonBit(ProgramButton(event.button.button));
      if (event.type == SDL_MOUSEBUTTONDOWN)
        buttons_ |= bit;
      else
        buttons_ &= ~bit;
      break;
    }
    default:
      break;
  }
  while (typed_.size() > kMaxTypedChars) typed_.pop_front();
}

int32_t SdlWindow::KeyHitCount(int32_t code) {
  TakeEventsOutsideTurns();
  if (code < 0 || code >= static_cast<int32_t>(keyHits_.size())) return 0;
  const int32_t count = keyHits_[code];
  keyHits_[code] = 0;
  ++keyReads_[code];
  return count;
}

int32_t SdlWindow::NextTypedChar() {
  PumpEvents();
  if (typed_.empty()) WaitBriefly();
  lastCharPress_ = KeyPress{};
  if (typed_.empty()) return 0;
  const TypedChar typed = typed_.front();
  typed_.pop_front();
  lastCharPress_ = typed.press;
  return typed.unit;
}

void SdlWindow::TakeKeyPressOfLastChar() {
  // The press still counts only while its key has not been asked for since.
  const KeyPress press = lastCharPress_;
  lastCharPress_ = KeyPress{};
  if (press.key < 0) return;
  const auto key = static_cast<size_t>(press.key);
  if (keyReads_[key] == press.readsBefore && keyHits_[key] > 0) --keyHits_[key];
}

int32_t SdlWindow::PointerX() {
  TakeEventsOutsideTurns();
  return pointerX_;
}

int32_t SdlWindow::PointerY() {
  TakeEventsOutsideTurns();
  return pointerY_;
}

bool SdlWindow::ButtonIsDown(int32_t button) {
  const uint32_t bit = ButtonBit(button);
  // While the button is held the caller follows a drag or waits for the
  // release: new events are looked for, and when none came it sleeps here
  // until the next event, or 2 ms.
  if ((buttons_ & bit) == 0) {
    TakeEventsOutsideTurns();
  } else if (!PumpEvents()) {
    WaitBriefly();
  }
  return (buttons_ & bit) != 0;
}

bool SdlWindow::CloseRequested() {
  TakeEventsOutsideTurns();
  const bool requested = closeRequested_;
  closeRequested_ = false;
  return requested;
}

}  // namespace tralindo
