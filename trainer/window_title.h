// The application title: the maker banner, spaces and the notice line.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace tralindo {
class Os;

extern const char16_t kTitleBanner[];
extern const char16_t kTitleNotice[];

Text SetWindowTitleForEdition(Os& os, int32_t width, int32_t edition);
Text SetWindowTitle(Os& os, int32_t width);
}  // namespace tralindo
