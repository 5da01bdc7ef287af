#include "trainer/tone_queue.h"

#include "platform/platform.h"
#include "trainer/program_state.h"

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
int32_t InitToneQueue(ProgramState&) { return 0; }
int32_t ClearToneQueue(ProgramState&) { return 0; }
int32_t QueueTone(ProgramState&, Platform&, int32_t, float, int32_t) { return 0; }
int32_t ServiceToneQueue(ProgramState&, Platform&) { return 0; }
int32_t PlayScaleFigure(ProgramState&, Platform&) { return 0; }
int32_t ReplayExercise(ProgramState&, Platform&) { return 0; }
}  // namespace tralindo
