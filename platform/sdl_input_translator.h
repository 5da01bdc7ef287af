// Turns SDL's keyboard, text, mouse and quit events into the polled input the
// program asks for. It takes the events it is handed; when to look for new
// ones is the window's business (platform/sdl_window.h).
//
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
#include <cstddef>
#include <cstdint>
#include <deque>

union SDL_Event;

namespace tralindo {

class SdlInputTranslator {
 public:
  static constexpr size_t kMaxTypedChars = 256;

  void Handle(const SDL_Event& event);

  int32_t KeyHitCount(int32_t code);
  bool HasTypedChar() const { return !typed_.empty(); }
  // The oldest waiting character, 0 when none waits.
  int32_t NextTypedChar();
  void TakeKeyPressOfLastChar();
  int32_t PointerX() const { return pointerX_; }
  int32_t PointerY() const { return pointerY_; }
  bool ButtonIsDown(int32_t button) const;
  bool CloseRequested();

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
