// The exercise loop: listening, judgement, feedback and pause.
#pragma once

#include <cstdint>

namespace tralindo {
struct ProgramState;
struct Platform;
class Canvas;
class Translator;

int32_t RunExercise(ProgramState& state, Platform& platform);
// Background, title picture, title word and language flag.
int32_t DrawScreenHeader(const ProgramState& state, Canvas& canvas, const Translator& translate);
}  // namespace tralindo
