#include "localization/translation.h"

#include "platform/platform.h"
#include "trainer/program_state.h"

namespace tralindo {
Text Translate(ProgramState&, Platform&, const Text& text) { return text; }
Text LookupTranslation(ProgramState&, Platform&, const Text& text) { return text; }
int32_t NextLanguage(ProgramState&, Platform&) { return 0; }
int32_t ApplyLanguage(ProgramState&, Platform&) { return 0; }
}  // namespace tralindo
