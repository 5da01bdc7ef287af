#include "trainer/manual.h"

#include "platform/platform.h"
#include "trainer/program_state.h"

namespace tralindo {
Text TempDir(Platform& platform) { return platform.os.EnvironmentValue(u"TEMP"); }
int32_t OpenManual(ProgramState&, Platform&) { return 0; }
void InstallAudioLibrary(ProgramState&, Platform& platform) { platform.os.EndProgram(); }
}  // namespace tralindo
