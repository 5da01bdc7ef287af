// Polled input of the program's window. Key codes are Windows virtual-key
// codes: 27 Escape, 32 Space, 65 A, 48..57 the digits of the main keyboard,
// 112 F1, 115 F4.
#pragma once

#include <cstdint>

namespace tralindo {

namespace key {
constexpr int kEscape = 27;
constexpr int kSpace = 32;
constexpr int kDigit0 = 48;
constexpr int kA = 65;
constexpr int kF1 = 112;
constexpr int kF4 = 115;
}  // namespace key

class Input {
 public:
  virtual ~Input() = default;
  // The window's events are taken once a turn, when the frame is presented;
  // for a frame period after it, KeyHitCount, PointerX, PointerY,
  // CloseRequested and ButtonIsDown of a button not held answer from what was
  // taken then. Asked later they handle the pending events first, and that
  // look serves the next frame period; before the first frame each of them
  // does. NextTypedChar and ButtonIsDown of a held button, on which waiting
  // loops are built, look for new events on every call.

  // Presses of the key since it was last asked for; the count is then 0.
  virtual int32_t KeyHitCount(int32_t code) = 0;
  // The next typed character's code, 0 when none waits. Handles pending events
  // first; when nothing waits it may block for a millisecond or two so that a
  // polling loop does not spin. Characters and key presses are kept apart:
  // reading a character leaves the press that typed it counted.
  virtual int32_t NextTypedChar() = 0;
  // Uses up the press of the key that typed the character NextTypedChar gave
  // last, so that a key taken as a character is not acted on again as a
  // press. Does nothing when no counted key typed it, when that press was
  // already asked for, or when it was used up before.
  virtual void TakeKeyPressOfLastChar() = 0;
  // Pointer position in window client pixels, as of the last handled movement.
  virtual int32_t PointerX() = 0;
  virtual int32_t PointerY() = 0;
  // True while the mouse button (1 = left) is held. While it is held each call
  // handles pending events first, and may wait briefly when nothing changed,
  // so a wait-for-release loop sees the release and does not spin.
  virtual bool ButtonIsDown(int32_t button) = 0;
  // True once after the window was asked to close, then false again.
  virtual bool CloseRequested() = 0;
};

}  // namespace tralindo
