#include "trainer/screen_resources.h"

#include "platform/platform.h"
#include "trainer/program_state.h"

namespace tralindo {
int32_t LoadScreenResources(ProgramState&, Platform&) { return 0; }
int32_t SelectIntervalButton(ProgramState&, int32_t) { return 0; }
int32_t LabelIntervalButtons(ProgramState&, Platform&, int32_t) { return 0; }
}  // namespace tralindo
