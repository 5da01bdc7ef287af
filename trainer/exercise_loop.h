// The exercise loop: listening, judgement, feedback and pause.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace tralindo {
struct ProgramState;
struct Platform;

int32_t RunExercise(ProgramState& state, Platform& platform);
// Background, title picture, title word and language flag.
int32_t DrawScreenHeader(ProgramState& state, Platform& platform);
// Spreads the text letter by letter over totalWidth pixels from x.
int32_t DrawSpacedText(Platform& platform, const Text& text, float x, int32_t y,
                       int32_t totalWidth);
}  // namespace tralindo
