// The application title: the maker banner, spaces and the notice line.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace tralindo {
struct Platform;

extern const char16_t kTitleBanner[];
extern const char16_t kTitleNotice[];

Text SetWindowTitleForEdition(Platform& platform, int32_t width, int32_t edition);
Text SetWindowTitle(Platform& platform, int32_t width);
}  // namespace tralindo
