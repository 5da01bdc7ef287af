/*
 * Maps a German source text to a key by searching the table file's German section, then reads that
 * key in the current language, falling back to English, and caches both per key.
 * AllocateTranslationTables must run before any lookup or NextLanguage, since both index the
 * caches directly; NextLanguage clears them and steps through the language table in pairs.
 */
#include "localization/translation.h"

#include "localization/ini_reader.h"
#include "localization/localization_services.h"
#include "localization/localization_state.h"

namespace tralindo {
namespace {
// The last index of the 999-entry caches, so every key tried stays in range.
constexpr int32_t kHighestTableKey = 998;
}  // namespace

void AllocateTranslationTables(LocalizationState& loc) {
  loc.TranslationByKey.assign(999, Text());
  loc.SourceTextByKey.assign(999, Text());
  loc.LanguageTable.assign(20, Text());
}

void FillLanguageTable(LocalizationState& loc) {
  auto& table = loc.LanguageTable;
  table[0] = u"Deutsch";
  table[1] = u"Deutsch";
  table[2] = u"English";
  table[3] = u"English";
  table[4] = u"Swedish";
  table[5] = u"English";
  table[6] = u"Czech";
  table[7] = u"Czech";
}

Text Translate(LocalizationState& loc, const LocalizationServices& services, const Text& tableFile,
               const Text& text) {
  // An empty text returns at once without reading the table.
  if (text.empty()) return Text();
  return LookupTranslation(loc, services, tableFile, text);
}

Text LookupTranslation(LocalizationState& loc, const LocalizationServices& services,
                       const Text& tableFile, const Text& text) {
  int32_t key = 0;
  // Keys already found are cached, and HighestKey bounds this scan.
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
      if (ReadIniValue(loc, services, tableFile, u"Deutsch", StringFromInt(k)) == text) {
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
  // An empty result is not remembered, so a missing translation is read from the table again on
  // each call.
  if (entry.empty()) {
    services.console.PrintLine(u"gefunden wird nicht !" + keyText + u"!");
    entry = ReadIniValue(loc, services, tableFile, loc.CurrentLanguage, keyText);
    if (entry.empty()) entry = ReadIniValue(loc, services, tableFile, u"English", keyText);
    services.console.PrintLine(u"ergebniss: " + entry);
  }
  return entry;
}

int32_t NextLanguage(LocalizationState& loc, Console& console) {
  console.PrintLine(u"lastsprach" + StringFromInt(loc.HighestKey));
  for (int32_t k = 1; k <= kHighestTableKey; ++k) {
    loc.SourceTextByKey[static_cast<size_t>(k)].clear();
    loc.TranslationByKey[static_cast<size_t>(k)].clear();
  }
  // Entries are section/manual pairs, so the index moves by two. With the filled table, 6 goes to
  // 8, whose entry is empty, so it wraps to 0.
  loc.LanguageIndex += 2;
  if (static_cast<size_t>(loc.LanguageIndex) + 1 >= loc.LanguageTable.size() ||
      loc.LanguageTable[static_cast<size_t>(loc.LanguageIndex)].empty()) {
    loc.LanguageIndex = 0;
  }
  loc.CurrentLanguage = loc.LanguageTable[static_cast<size_t>(loc.LanguageIndex)];
  loc.CurrentManual = loc.LanguageTable[static_cast<size_t>(loc.LanguageIndex) + 1];
  ApplyLanguage(loc);
  return 0;
}

// OnLanguageChanged may be unset, and then nothing happens.
int32_t ApplyLanguage(LocalizationState& loc) {
  if (loc.OnLanguageChanged) loc.OnLanguageChanged();
  return 0;
}
}  // namespace tralindo
