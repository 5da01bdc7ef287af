#include "trainer/frequency_window.h"

#include "platform/platform.h"
#include "trainer/program_state.h"

namespace tralindo {
int32_t DrawDeviationMeter(ProgramState&, Platform&, float) { return 0; }
}  // namespace tralindo
