/*
 * Builds a new Translator on every call from the state's localization, the platform's streams,
 * console and input, and the data folder's translation.ini.
 */
#include "trainer/language.h"

#include "localization/localization_services.h"
#include "localization/translation.h"
#include "platform/platform.h"
#include "trainer/program_state.h"

namespace tralindo {

Translator TranslatorOf(ProgramState& state, Platform& platform) {
  return Translator(state.localization,
                    LocalizationServices{platform.streams, platform.console, platform.input},
                    state.resources.DataPath + u"translation.ini");
}

Text Translate(ProgramState& state, Platform& platform, const Text& text) {
  return TranslatorOf(state, platform)(text);
}

int32_t NextLanguage(ProgramState& state, Platform& platform) {
  return NextLanguage(state.localization, platform.console);
}
}  // namespace tralindo
