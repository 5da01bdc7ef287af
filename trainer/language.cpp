#include "trainer/language.h"

#include "localization/localization_services.h"
#include "localization/translation.h"
#include "platform/platform.h"
#include "trainer/program_state.h"
#include "trainer/screen_resources.h"

namespace tralindo {
namespace {
LocalizationServices Services(Platform& platform) {
  return LocalizationServices{platform.streams, platform.console, platform.input};
}
}  // namespace

Text Translate(ProgramState& state, Platform& platform, const Text& text) {
  return Translate(state.localization, Services(platform),
                   state.resources.DataPath + u"translation.ini", text);
}

int32_t NextLanguage(ProgramState& state, Platform& platform) {
  return NextLanguage(state.localization, platform.console);
}

void ConnectLanguageHook(ProgramState& state, Platform& platform) {
  state.localization.OnLanguageChanged = [&state, &platform] {
    LoadScreenResources(state, platform);
  };
}
}  // namespace tralindo
