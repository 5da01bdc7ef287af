#include "trainer/exercise_loop.h"

#include "platform/platform.h"
#include "trainer/input_handling.h"
#include "trainer/program_state.h"

namespace tralindo {
int32_t RunExercise(ProgramState& state, Platform& platform) {
  const int32_t end = ClockAdd(platform.clock.MillisecondClock(), 1000);
  while (!ClockIsPast(platform.clock.MillisecondClock(), end)) {
    HandleInput(state, platform);
    platform.display.PresentFrame(-1);
  }
  return 0;
}
int32_t DrawScreenHeader(ProgramState&, Platform&) { return 0; }
int32_t DrawSpacedText(Platform&, const Text&, float, int32_t, int32_t) { return 0; }
}  // namespace tralindo
