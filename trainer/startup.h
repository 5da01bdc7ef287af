// Start-up and the main loop.
#pragma once

namespace tralindo {
struct ProgramState;
struct Platform;

// Brings the program up, runs one exercise per turn and ends through Quit
// (trainer/shutdown.h).
[[noreturn]] void Main(ProgramState& state, Platform& platform);
}  // namespace tralindo
