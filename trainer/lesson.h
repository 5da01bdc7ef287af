// The lesson matrix: outstanding repetitions per lower step and interval
// class, the weighted counts behind the quality, and the lesson's growth.
#pragma once

#include <cstdint>

namespace tralindo {
struct ProgramState;
struct Platform;

int32_t ResetLesson(ProgramState& state, Platform& platform);
int32_t RecordResult(ProgramState& state, Platform& platform, int32_t delta);
int32_t CurrentCell(const ProgramState& state);
int32_t CountOutstanding(ProgramState& state, Platform& platform);
}  // namespace tralindo
