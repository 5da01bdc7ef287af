#include "trainer/exercise_screen.h"

#include "platform/platform.h"
#include "trainer/program_state.h"

namespace tralindo {
int32_t DrawExerciseScreen(ProgramState&, Platform&) { return 0; }
int32_t DrawTextCentered(Platform&, const Text&, int32_t, int32_t) { return 0; }
}  // namespace tralindo
