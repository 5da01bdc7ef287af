// Translation of the German source texts and switching the language.
// The trainer reaches Translate and NextLanguage through trainer/language.h,
// which binds them to the program state and the platform.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace tralindo {
struct LocalizationState;
struct LocalizationServices;
class Console;

// Makes the caches of looked-up texts (999 keys each) and the language table
// (20 entries), all empty.
void AllocateTranslationTables(LocalizationState& loc);
// Pairs of translation section and manual name: Deutsch/Deutsch,
// English/English, Swedish/English, Czech/Czech.
void FillLanguageTable(LocalizationState& loc);

// The text in the current language, looked up in the table file `tableFile`.
Text Translate(LocalizationState& loc, const LocalizationServices& services, const Text& tableFile,
               const Text& text);
Text LookupTranslation(LocalizationState& loc, const LocalizationServices& services,
                       const Text& tableFile, const Text& text);
// Moves on to the next language of the language table and applies it.
int32_t NextLanguage(LocalizationState& loc, Console& console);
// Runs the hook that makes the translated parts of the program again.
int32_t ApplyLanguage(LocalizationState& loc);
}  // namespace tralindo
