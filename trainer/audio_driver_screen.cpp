#include "trainer/audio_driver_screen.h"

#include "platform/platform.h"
#include "trainer/program_state.h"

namespace tralindo {
int32_t AudioDriverScreen(ProgramState&, Platform&, int32_t) { return 0; }
}  // namespace tralindo
