// Microphone capture into the sliding sample window.
#pragma once

#include <cstdint>

namespace tralindo {
struct ProgramState;
struct Platform;

// Opens the default capture device (44,100 Hz, mono 16 bit, 441,000 frames);
// 1 when it opened.
int32_t OpenCaptureDevice(ProgramState& state, Platform& platform);
// Drains, reads and appends the waiting frames, then analyses the window.
int32_t CaptureAudio(ProgramState& state, Platform& platform);
// Writes the capture state and clears the window, the tallies and the trail.
int32_t ResetDetection(ProgramState& state, Platform& platform);
int32_t ReportCaptureState(ProgramState& state, Platform& platform);
}  // namespace tralindo
