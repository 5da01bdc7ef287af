// Microphone capture into the sliding sample window.
#pragma once

#include <cstdint>

namespace tralindo {
struct DetectionState;
class OpenAlApi;
class Console;

// Opens the default capture device (44,100 Hz, mono 16 bit, 441,000 frames);
// 1 when it opened.
int32_t OpenCaptureDevice(DetectionState& detection, OpenAlApi& al);
// Drains, reads and appends the waiting frames, then analyses the window.
int32_t CaptureAudio(DetectionState& detection, OpenAlApi& al);
// Writes the capture state and clears the window, the tallies and the trail.
int32_t ResetDetection(DetectionState& detection, OpenAlApi& al, Console& console);
int32_t ReportCaptureState(DetectionState& detection, OpenAlApi& al, Console& console);
}  // namespace tralindo
