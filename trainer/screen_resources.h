// The screen's pictures and buttons (made again when the language changes),
// and the interval buttons' labels.
#pragma once

#include <cstdint>

namespace tralindo {
struct ProgramState;
struct Platform;
class StreamLayer;
class Translator;

// The pictures, then the buttons with their labels in the current language.
int32_t LoadScreenResources(ProgramState& state, Platform& platform);
// The two halves of it: decoding the pictures reads and prints nothing else,
// so it can run while other work waits; making the buttons translates their
// labels, and the translation prints what it looks up.
void LoadScreenImages(ProgramState& state, StreamLayer& streams);
void CreateScreenButtons(ProgramState& state, const Translator& translate);
// Sets the translation's language hook to reload the screen resources (the
// buttons with their labels), as start-up does.
void ConnectLanguageHook(ProgramState& state, Platform& platform);
int32_t SelectIntervalButton(ProgramState& state, int32_t slot);
int32_t LabelIntervalButtons(ProgramState& state, const Translator& translate, int32_t interval);
}  // namespace tralindo
