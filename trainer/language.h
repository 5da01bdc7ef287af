// The trainer's side of the translation: lookups and language changes with
// the program state and the platform, the table read from the data folder.
// Translate and NextLanguage here hand on to those of the same names in
// localization/translation.h, which take the localization's own state.
#pragma once

#include <cstdint>

#include "localization/translator.h"
#include "platform/text.h"

namespace tralindo {
struct ProgramState;
struct Platform;

// The translation of the program: its state, the platform's streams, console
// and keyboard, and "translation.ini" of the data folder.
Translator TranslatorOf(ProgramState& state, Platform& platform);
// The text in the current language ("translation.ini" of the data folder).
Text Translate(ProgramState& state, Platform& platform, const Text& text);
// Moves on to the next language; the language hook (ConnectLanguageHook in
// trainer/screen_resources.h) makes the buttons again.
int32_t NextLanguage(ProgramState& state, Platform& platform);
}  // namespace tralindo
