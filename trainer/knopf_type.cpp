/*
 * Draws the screen buttons and finds the button a click lands on. Each button is a picture with a
 * label inside a rectangle of X, Y, B and H. That rectangle places the label in Male and bounds
 * the hit test in KlickAuf.
 */
#include "trainer/knopf_type.h"

#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/input.h"
#include "trainer/program_state.h"
#include "trainer/screen_text.h"

namespace tralindo {

int32_t KnopfType::Male(const ProgramState& state, Canvas& canvas, Clock& clock) {
  // The selected button's picture is tinted grey.
  if (Color == 1) {
    canvas.SetDrawColour(200, 200, 200);
  } else {
    canvas.SetDrawColour(255, 255, 255);
  }
  canvas.DrawImageAt(state.resources.ButtonImage.get(), static_cast<float>(X),
                     static_cast<float>(Y), 0);

  // Label colour: grey when inactive, black when active; a blinking label
  // turns dark only on the redraw at which its timer fires, alternately
  // mid-grey and black, and otherwise keeps the tint.
  if (Aktiv != 1) {
    canvas.SetDrawColour(99, 99, 99);
  } else if (Blink <= 0) {
    canvas.SetDrawColour(1, 1, 1);
  } else if (ClockIsPast(clock.MillisecondClock(), BlinkTimer)) {
    // Blink alternates between 1 and 2 (3 - Blink) every 1000 ms. The value 2 gives the grey label
    // and 1 the black one.
    BlinkTimer = ClockAdd(clock.MillisecondClock(), 1000);
    Blink = 3 - Blink;
    if (Blink == 2) {
      canvas.SetDrawColour(99, 99, 99);
    } else {
      canvas.SetDrawColour(1, 1, 1);
    }
  }

  canvas.SelectFont(state.resources.ButtonFont.get());
  // A label with a "|" is drawn in two lines: the text before the bar at a third of the height,
  // the text after it at two thirds.
  da = FindInString(Text, u"|");
  if (da > 0) {
    DrawTextCentered(canvas, LeftString(Text, da - 1), X + B / 2, Y + H / 3);
    DrawTextCentered(canvas, MidString(Text, da + 1, 99), X + B / 2, Y + (2 * H) / 3);
  } else {
    DrawTextCentered(canvas, Text, X + B / 2, Y + H / 2);
  }
  return 0;
}

int32_t KnopfType::Malen(ProgramState& state, Canvas& canvas, Clock& clock) {
  for (const auto& button : state.Buttons) {
    if (button) button->Male(state, canvas, clock);
  }
  return 0;
}

std::shared_ptr<KnopfType> KnopfType::Create(int32_t Nr, int32_t X, int32_t Y,
                                             const tralindo::Text& Text, int32_t Color,
                                             int32_t Aktiv) {
  auto button = std::make_shared<KnopfType>();
  button->Nr = Nr;
  button->X = X;
  button->Y = Y;
  // Every button created here gets the same 126 by 69 size.
  button->B = 126;
  button->H = 69;
  button->Text = Text;
  button->Color = Color;
  button->Aktiv = Aktiv;
  return button;
}

int32_t KnopfType::KlickAuf(const ProgramState& state, Input& input, Console& console) {
  if (!input.ButtonIsDown(1)) return 0;
  // The click counts where the button is let go.
  while (input.ButtonIsDown(1)) {
  }
  const int32_t px = input.PointerX();
  const int32_t py = input.PointerY();
  for (const auto& button : state.Buttons) {
    if (!button) continue;
    // Strict bounds, as in MouseInRect: a pointer on a button's edge hits nothing.
    if (px > button->X && px < button->X + button->B && py > button->Y &&
        py < button->Y + button->H) {
      console.PrintLine(StringFromInt(button->Nr));
      // An inactive button under the pointer is printed but skipped, so an overlapping active
      // button later in slot order can still take the click.
      if (button->Aktiv == 1) return button->Nr;
    }
  }
  return 0;
}

}  // namespace tralindo
