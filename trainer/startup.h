// Start-up, the main loop and shut-down.
#pragma once

#include <cstdint>

namespace tralindo {
struct ProgramState;
struct Platform;
class OpenAlApi;

// Brings the program up, runs one exercise per turn and ends through Quit.
[[noreturn]] void Main(ProgramState& state, Platform& platform);
[[noreturn]] void Quit(ProgramState& state, Platform& platform);
int32_t CloseAudioDevices(const ProgramState& state, OpenAlApi& al);
}  // namespace tralindo
