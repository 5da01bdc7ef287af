// The note window with its staff and the voice-range strip.
#pragma once

#include <cstdint>

namespace tralindo {
struct ProgramState;
class Canvas;
class Translator;

// Draws the note window and then the voice-range strip; changes no state.
int32_t DrawNoteWindow(const ProgramState& state, Canvas& canvas, const Translator& translate);
// The strip with the range bar and the knob at sliderX; the voice names are
// translated on every call.
int32_t DrawVoiceRange(const ProgramState& state, Canvas& canvas, const Translator& translate,
                       int32_t sliderX);
}  // namespace tralindo
