// Translation of the German source texts and switching the language.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace tralindo {
struct ProgramState;
struct Platform;

Text Translate(ProgramState& state, Platform& platform, const Text& text);
Text LookupTranslation(ProgramState& state, Platform& platform, const Text& text);
int32_t NextLanguage(ProgramState& state, Platform& platform);
int32_t ApplyLanguage(ProgramState& state, Platform& platform);
}  // namespace tralindo
