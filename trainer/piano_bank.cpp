#include "trainer/piano_bank.h"

#include "platform/platform.h"
#include "trainer/program_state.h"

namespace tralindo {
int32_t LoadPianoSounds(ProgramState& state, Platform&) {
  state.lesson.ToneCount = 2;
  return 0;
}
int32_t PlayPianoTone(ProgramState&, Platform&, int32_t, float) { return 0; }
}  // namespace tralindo
