#include "platform/sdl_input_translator.h"

#include <SDL.h>

#include "platform/text.h"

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

}  // namespace

void SdlInputTranslator::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closeRequested_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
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

int32_t SdlInputTranslator::KeyHitCount(int32_t code) {
  if (code < 0 || code >= static_cast<int32_t>(keyHits_.size())) return 0;
  const int32_t count = keyHits_[code];
  keyHits_[code] = 0;
  ++keyReads_[code];
  return count;
}

int32_t SdlInputTranslator::NextTypedChar() {
  lastCharPress_ = KeyPress{};
  if (typed_.empty()) return 0;
  const TypedChar typed = typed_.front();
  typed_.pop_front();
  lastCharPress_ = typed.press;
  return typed.unit;
}

void SdlInputTranslator::TakeKeyPressOfLastChar() {
  // The press still counts only while its key has not been asked for since.
  const KeyPress press = lastCharPress_;
  lastCharPress_ = KeyPress{};
  if (press.key < 0) return;
  const auto key = static_cast<size_t>(press.key);
  if (keyReads_[key] == press.readsBefore && keyHits_[key] > 0) --keyHits_[key];
}

bool SdlInputTranslator::ButtonIsDown(int32_t button) const {
  return (buttons_ & ButtonBit(button)) != 0;
}

bool SdlInputTranslator::CloseRequested() {
  const bool requested = closeRequested_;
  closeRequested_ = false;
  return requested;
}

}  // namespace tralindo
