#include "localization/translation.h"

#include "localization/ini_reader.h"
#include "platform/platform.h"
#include "trainer/program_state.h"
#include "trainer/screen_resources.h"

namespace tralindo {
namespace {
constexpr int32_t kHighestTableKey = 998;
}  // namespace

Text Translate(ProgramState& state, Platform& platform, const Text& text) {
  if (text.empty()) return Text();
  return LookupTranslation(state, platform, text);
}

Text LookupTranslation(ProgramState& state, Platform& platform, const Text& text) {
  LocalizationState& loc = state.localization;
  const Text file = state.resources.DataPath + u"translation.ini";

  int32_t key = 0;
  for (int32_t k = 1; k <= loc.HighestKey; ++k) {
    const Text& cached = loc.SourceTextByKey[static_cast<size_t>(k)];
    if (!cached.empty() && cached == text) {
      key = k;
      break;
    }
  }
  if (key == 0) {
    // The German section is searched key by key; the lowest match wins.
    for (int32_t k = 1; k <= kHighestTableKey; ++k) {
      if (ReadIniValue(state, platform, file, u"Deutsch", StringFromInt(k)) == text) {
        loc.SourceTextByKey[static_cast<size_t>(k)] = text;
        if (loc.HighestKey < k) loc.HighestKey = k;
        key = k;
        break;
      }
    }
  }

  // A text without a German entry is looked up under its own text; all such
  // texts share entry 0.
  const Text keyText = key == 0 ? text : StringFromInt(key);
  Text& entry = loc.TranslationByKey[static_cast<size_t>(key)];
  if (entry.empty()) {
    platform.console.PrintLine(u"gefunden wird nicht !" + keyText + u"!");
    entry = ReadIniValue(state, platform, file, loc.CurrentLanguage, keyText);
    if (entry.empty()) entry = ReadIniValue(state, platform, file, u"English", keyText);
    platform.console.PrintLine(u"ergebniss: " + entry);
  }
  return entry;
}

int32_t NextLanguage(ProgramState& state, Platform& platform) {
  LocalizationState& loc = state.localization;
  platform.console.PrintLine(u"lastsprach" + StringFromInt(loc.HighestKey));
  for (int32_t k = 1; k <= kHighestTableKey; ++k) {
    loc.SourceTextByKey[static_cast<size_t>(k)].clear();
    loc.TranslationByKey[static_cast<size_t>(k)].clear();
  }
  loc.LanguageIndex += 2;
  if (static_cast<size_t>(loc.LanguageIndex) + 1 >= loc.LanguageTable.size() ||
      loc.LanguageTable[static_cast<size_t>(loc.LanguageIndex)].empty()) {
    loc.LanguageIndex = 0;
  }
  loc.CurrentLanguage = loc.LanguageTable[static_cast<size_t>(loc.LanguageIndex)];
  loc.CurrentManual = loc.LanguageTable[static_cast<size_t>(loc.LanguageIndex + 1)];
  ApplyLanguage(state, platform);
  return 0;
}

int32_t ApplyLanguage(ProgramState& state, Platform& platform) {
  LoadScreenResources(state, platform);
  return 0;
}
}  // namespace tralindo
