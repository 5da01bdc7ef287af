// The screen's pictures and buttons, and the interval buttons' labels.
#pragma once

#include <cstdint>

namespace tralindo {
struct ProgramState;
struct Platform;

int32_t LoadScreenResources(ProgramState& state, Platform& platform);
int32_t SelectIntervalButton(ProgramState& state, int32_t slot);
int32_t LabelIntervalButtons(ProgramState& state, Platform& platform, int32_t interval);
}  // namespace tralindo
