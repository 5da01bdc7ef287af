// The state of the pitch detection: the capture device with its read buffers,
// the sliding sample window, the spectrum and what was detected in it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio_sample.h"
#include "platform/openal_api.h"

namespace tralindo {

struct DetectionState {
  static constexpr int32_t FftSize = 32768;
  AlDevice CaptureDevice = nullptr;
  int32_t CapturedCount = 0;
  std::shared_ptr<AudioSample> CaptureSample;
  std::shared_ptr<AudioSample> DiscardSample;
  std::vector<int32_t> PitchClassTallies;  // 12
  std::vector<int32_t> DeviationTrail;     // 21
  std::vector<float> FrequencyHistory;     // 101
  std::vector<float> SampleWindow;         // 63,000
  int32_t NewSamples = 0;
  std::vector<float> FftRe, FftIm, Magnitude;  // 44,100 each
  float PeakMagnitude = 0.0f;
  int32_t PeakBin = 0;
  float DetectedFrequency = 0.0f;
};

// The pitch-class tallies and the deviation trail, zero-filled; start-up makes
// them before the window opens.
void AllocateDetectionTables(DetectionState& detection);
// The capture read buffers, the spectrum arrays, the sample window and the
// frequency history, zero-filled; start-up makes them after the window opened.
void AllocateAnalysisBuffers(DetectionState& detection);

}  // namespace tralindo
