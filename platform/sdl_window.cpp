#include "platform/sdl_window.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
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

uint32_t ButtonBit(int32_t button) {
  return button >= 1 && button <= 32 ? 1u << (button - 1) : 0u;
}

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

}  // namespace

SdlWindow::SdlWindow(Canvas& canvas, Os& os) : canvas_(canvas), os_(os) {}

SdlWindow::~SdlWindow() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (sdlStarted_) SDL_Quit();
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
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The picture is drawn in memory; handing it to the window system as it
    // is costs a fraction of a millisecond, whereas a window texture behind
    // the software renderer would go through OpenGL, which on a machine
    // without a graphics card (Xvfb, virtual desktops) is emulated at several
    // milliseconds a frame.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
      os_.RaiseRuntimeError(FromUtf8(std::string("Cannot start the display: ") + SDL_GetError()));
    sdlStarted_ = true;
  }
  const std::string title = ToUtf8(os_.ApplicationTitle());
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, SDL_WINDOW_SHOWN);
  if (window_ == nullptr)
    os_.RaiseRuntimeError(FromUtf8(std::string("Cannot open the window: ") + SDL_GetError()));
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr)
    os_.RaiseRuntimeError(FromUtf8(std::string("Cannot draw in the window: ") + SDL_GetError()));
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               canvas_.Width(), canvas_.Height());
  if (texture_ == nullptr)
    os_.RaiseRuntimeError(FromUtf8(std::string("Cannot draw in the window: ") + SDL_GetError()));
  // The canvas leaves the alpha byte 0; it must not make the picture transparent.
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  SDL_StartTextInput();
  uploaded_ = false;
  needsRepaint_ = true;
  nextFrameMs_ = static_cast<double>(SDL_GetTicks64());
}

void SdlWindow::PresentFrame(int32_t /*sync*/) {
  if (window_ != nullptr) {
    PumpEvents();
    if (!uploaded_ || canvas_.Generation() != uploadedGeneration_) {
      SDL_UpdateTexture(texture_, nullptr, canvas_.Pixels().data(),
                        canvas_.Width() * static_cast<int>(sizeof(uint32_t)));
      uploaded_ = true;
      uploadedGeneration_ = canvas_.Generation();
      ++uploads_;
      needsRepaint_ = true;
    }
    if (needsRepaint_) {
      SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
      SDL_RenderPresent(renderer_);
      needsRepaint_ = false;
    }
  }
  Pace();
}

void SdlWindow::Pace() {
  const double period = 1000.0 / hertz_;
  const double now = static_cast<double>(sdlStarted_ ? SDL_GetTicks64() : 0);
  if (!sdlStarted_) {
    // Without a window there is nothing to show; keep the pace all the same.
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(period * 1000)));
    return;
  }
  nextFrameMs_ += period;
  if (nextFrameMs_ < now - period) nextFrameMs_ = now;  // far behind: start afresh
  // Sleep until the frame is due, waking for each event that arrives
  // meanwhile, so input is taken in while the window system still holds the
  // state it was made in (a key's mapping, for instance).
  // One wake-up a frame when nothing happens: the wait ends at the due time
  // rounded up to the next millisecond.
  for (;;) {
    const double wait = nextFrameMs_ - static_cast<double>(SDL_GetTicks64());
    if (wait <= 0.0) break;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(std::ceil(wait))) == 0) break;
    Handle(event);
  }
}

bool SdlWindow::PumpEvents() {
  if (!sdlStarted_) return false;
  // Asking the window system for new events costs some microseconds, and one
  // turn of the program asks a dozen times; within half a millisecond of the
  // last time nothing new is worth the cost, and nothing is lost by asking a
  // little later. Events SDL already holds are taken every time.
  const auto now = std::chrono::steady_clock::now();
  if (now - lastPump_ >= std::chrono::microseconds(500)) {
    SDL_PumpEvents();
    lastPump_ = now;
  }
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
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          needsRepaint_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN: {
      if (event.key.repeat == 0) {
        const int code = VirtualKeyOf(event.key.keysym);
        if (code >= 0 && keyHits_[code] < INT32_MAX) ++keyHits_[code];
      }
      const int ch = ControlCharOf(event.key.keysym.sym);
      if (ch != 0) typed_.push_back(static_cast<char16_t>(ch));
      break;
    }
    case SDL_TEXTINPUT:
      for (const char16_t unit : FromUtf8(event.text.text)) typed_.push_back(unit);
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
  PumpEvents();
  if (code < 0 || code >= static_cast<int32_t>(keyHits_.size())) return 0;
  const int32_t count = keyHits_[code];
  keyHits_[code] = 0;
  return count;
}

int32_t SdlWindow::NextTypedChar() {
  PumpEvents();
  if (typed_.empty()) WaitBriefly();
  if (typed_.empty()) return 0;
  const char16_t ch = typed_.front();
  typed_.pop_front();
  return ch;
}

int32_t SdlWindow::PointerX() {
  PumpEvents();
  return pointerX_;
}

int32_t SdlWindow::PointerY() {
  PumpEvents();
  return pointerY_;
}

bool SdlWindow::ButtonIsDown(int32_t button) {
  const uint32_t bit = ButtonBit(button);
  // A loop that waits for the release finds the button held and nothing new:
  // it then sleeps here until the next event, or 2 ms.
  if (!PumpEvents() && (buttons_ & bit) != 0) WaitBriefly();
  return (buttons_ & bit) != 0;
}

bool SdlWindow::CloseRequested() {
  PumpEvents();
  const bool requested = closeRequested_;
  closeRequested_ = false;
  return requested;
}

}  // namespace tralindo
