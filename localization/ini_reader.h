// The translation table reader with its cache of lines.
#pragma once

#include "platform/text.h"

namespace tralindo {
struct LocalizationState;
struct LocalizationServices;

// The value of the first entry `key` in the first section `section` of the
// file, or the empty text.
Text ReadIniValue(LocalizationState& loc, const LocalizationServices& services, const Text& file,
                  const Text& section, const Text& key);
}  // namespace tralindo
