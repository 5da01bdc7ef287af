/*
 * Gives the DetectionState vectors their fixed sizes, zero-filled; the capture code reads them
 * through raw pointers, so these must run first.
 */
#include "pitch/detection_state.h"

namespace tralindo {

void AllocateDetectionTables(DetectionState& detection) {
  detection.PitchClassTallies.assign(12, 0);
  detection.DeviationTrail.assign(21, 0);
}

void AllocateAnalysisBuffers(DetectionState& detection) {
  detection.CaptureSample = NewAudioSample(88200, 44100, 2);
  detection.DiscardSample = NewAudioSample(88200, 44100, 2);
  detection.FftRe.assign(44100, 0.0f);
  detection.FftIm.assign(44100, 0.0f);
  detection.Magnitude.assign(44100, 0.0f);
  // Leaves room above entry 32,768 for the capture shift's reads.
  detection.SampleWindow.assign(63000, 0.0f);
  detection.FrequencyHistory.assign(101, 0.0f);
}

}  // namespace tralindo
