/*
 * Makes a new shared SpielTonTyp, the element type of ToneQueue, with Nr, Zeit, Volume and Ton
 * taken from the arguments.
 */
#include "trainer/spiel_ton_typ.h"

namespace tralindo {

std::shared_ptr<SpielTonTyp> SpielTonTyp::Create(int32_t Nr, int32_t Zeit, float Volume,
                                                 int32_t Ton) {
  auto tone = std::make_shared<SpielTonTyp>();
  tone->Nr = Nr;
  tone->Zeit = Zeit;
  tone->Volume = Volume;
  tone->Ton = Ton;
  return tone;
}

}  // namespace tralindo
