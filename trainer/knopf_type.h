// The screen button and the slots of the buttons that act on their own.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/text.h"

namespace tralindo {

struct ProgramState;
class Canvas;
class Clock;
class Console;
class Input;

// The slots (KnopfType::Nr) of the buttons that act on their own; slots 10 to
// 16 are the interval buttons.
namespace button_slot {
constexpr int32_t kHelp = 1;       // "Hilfe": opens the manual
constexpr int32_t kFirstTone = 2;  // "Anspielen": plays the exercise's first tone
constexpr int32_t kReplay = 4;     // "Vorspielen": plays the exercise again
}  // namespace button_slot

// A screen button.
class KnopfType {
 public:
  int32_t Nr = 0;
  int32_t X = 0;
  int32_t Y = 0;
  int32_t B = 0;
  int32_t H = 0;
  tralindo::Text Text;
  int32_t Color = 0;
  int32_t Aktiv = 0;
  int32_t da = 0;
  int32_t Blink = 0;
  int32_t BlinkTimer = 0;

  // Draws this button with the state's button picture and font; the clock
  // times its blinking.
  int32_t Male(const ProgramState& state, Canvas& canvas, Clock& clock);
  // Draws every button of state.Buttons in slot order.
  static int32_t Malen(ProgramState& state, Canvas& canvas, Clock& clock);
  static std::shared_ptr<KnopfType> Create(int32_t Nr, int32_t X, int32_t Y,
                                           const tralindo::Text& Text, int32_t Color,
                                           int32_t Aktiv);
  // When the left button is held: waits for its release and returns the Nr of
  // the first active button under the pointer, else 0. Prints the Nr of every
  // button under the pointer up to that one.
  static int32_t KlickAuf(const ProgramState& state, Input& input, Console& console);
};

}  // namespace tralindo
