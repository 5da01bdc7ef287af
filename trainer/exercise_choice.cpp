#include "trainer/exercise_choice.h"

#include "platform/platform.h"
#include "trainer/exercise_loop.h"
#include "trainer/program_state.h"

namespace tralindo {
int32_t NextExercise(ProgramState& state, Platform& platform) { return RunExercise(state, platform); }
}  // namespace tralindo
