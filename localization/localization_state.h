// The state of the translation: the current language and manual, the language
// table, the caches of looked-up texts and the cached lines of the table file.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/text.h"

namespace tralindo {

struct LocalizationState {
  Text CurrentLanguage = u"Deutsch";
  Text CurrentManual = u"Deutsch";
  std::vector<Text> LanguageTable;  // 20
  int32_t LanguageIndex = 0;
  std::vector<Text> SourceTextByKey;   // 999
  std::vector<Text> TranslationByKey;  // 999
  int32_t HighestKey = 0;
  Text IniFileName;
  std::vector<Text> IniLines;  // 10,000, made by the first table read
  int32_t IniLineCount = 0;
  // Run after a change of language to make again what shows translated texts
  // (the program sets it at start-up to reload its screen resources).
  std::function<void()> OnLanguageChanged;
};

}  // namespace tralindo
