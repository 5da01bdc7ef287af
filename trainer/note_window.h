// The note window with its staff and the voice-range strip.
#pragma once

#include <cstdint>

namespace tralindo {
struct ProgramState;
struct Platform;

int32_t DrawNoteWindow(ProgramState& state, Platform& platform);
int32_t DrawVoiceRange(ProgramState& state, Platform& platform, int32_t sliderX);
}  // namespace tralindo
