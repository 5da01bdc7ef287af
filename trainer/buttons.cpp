/*
 * Builds buttons of a fixed 126 by 69 size with the given number, position, text, colour and
 * active flag, handed out as shared pointers; the drawing and click methods do nothing and return
 * 0.
 */
#include "platform/platform.h"
#include "trainer/program_state.h"

namespace tralindo {
int32_t KnopfType::Male(ProgramState&, Platform&) { return 0; }
int32_t KnopfType::Malen(ProgramState&, Platform&) { return 0; }
std::shared_ptr<KnopfType> KnopfType::Create(int32_t Nr, int32_t X, int32_t Y,
                                             const tralindo::Text& Text, int32_t Color,
                                             int32_t Aktiv) {
  auto button = std::make_shared<KnopfType>();
  button->Nr = Nr;
  button->X = X;
  button->Y = Y;
  button->B = 126;
  button->H = 69;
  button->Text = Text;
  button->Color = Color;
  button->Aktiv = Aktiv;
  return button;
}
int32_t KnopfType::KlickAuf(ProgramState&, Platform&) { return 0; }
}  // namespace tralindo
