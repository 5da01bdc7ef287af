// Shut-down: the audio devices closed and the program ended. The main loop
// ends through it, and so do F4 and a closed window on the exercise screen.
#pragma once

#include <cstdint>

namespace tralindo {
struct ProgramState;
struct Platform;
class OpenAlApi;

[[noreturn]] void Quit(ProgramState& state, Platform& platform);
int32_t CloseAudioDevices(const ProgramState& state, OpenAlApi& al);
}  // namespace tralindo
