// The exercise loop: listening, judgement, feedback and pause.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace tralindo {
struct ProgramState;
struct Platform;
class Canvas;
class Translator;

int32_t RunExercise(ProgramState& state, Platform& platform);
// Background, title picture, title word and language flag.
int32_t DrawScreenHeader(const ProgramState& state, Canvas& canvas, const Translator& translate);
// Spreads the text letter by letter over totalWidth pixels from x.
int32_t DrawSpacedText(Canvas& canvas, const Text& text, float x, int32_t y, int32_t totalWidth);
}  // namespace tralindo
