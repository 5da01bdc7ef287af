#include "localization/ini_reader.h"

#include "platform/platform.h"
#include "trainer/program_state.h"

namespace tralindo {
Text ReadIniValue(ProgramState&, Platform&, const Text&, const Text&, const Text&) { return Text(); }
}  // namespace tralindo
