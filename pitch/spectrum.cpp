#include "pitch/spectrum.h"

#include <cstring>

#include "pitch/detection_state.h"
#include "pitch/fft.h"

namespace tralindo {
namespace {
constexpr float kThreshold = 100000.0f;
// How far the peak must stand above the median magnitude of the searched
// bins for the window to hold a clear tone. The bins of white noise scatter
// around their level so that the strongest of 16,383 reaches about 4 to 5
// times the median; a sung tone, even with breath noise 10 dB below it,
// stands hundreds of times above it.
constexpr double kClearToneRatio = 20.0;

// Whether the peak is more than kClearToneRatio times the median magnitude of
// bins 1..n/2 - 1, the middle one of their 16,383 magnitudes in ascending
// order. That median lies below peak / ratio exactly when fewer than half
// of the bins (at most 8,191) reach it, which one pass can count.
bool HoldsClearTone(const float* magnitude, int32_t n, float peak) {
  const int32_t first = 1;
  const int32_t last = n / 2 - 1;
  const int32_t count = last - first + 1;
  const double level = static_cast<double>(peak);
  int32_t reaching = 0;
  for (int32_t i = first; i <= last; ++i) {
    reaching += static_cast<double>(magnitude[i]) * kClearToneRatio >= level ? 1 : 0;
  }
  return reaching <= count / 2;
}

// The strongest of bins 1..n/2 - 1, the lowest bin among equal ones, or bin
// 0 with magnitude 0 when all are 0. Magnitudes are never negative, so
// their bit patterns, read as integers, are ordered as their values: both
// passes are plain integer maximum and minimum searches.
void FindPeak(const float* magnitude, int32_t n, float& peak, int32_t& bin) {
  const int32_t first = 1;
  const int32_t last = n / 2 - 1;
  int32_t strongest = 0;
  for (int32_t i = first; i <= last; ++i) {
    int32_t bits;
    std::memcpy(&bits, magnitude + i, sizeof bits);
    strongest = bits > strongest ? bits : strongest;
  }
  std::memcpy(&peak, &strongest, sizeof peak);
  if (strongest == 0) {
    bin = 0;
    return;
  }
  int32_t lowest = last;
  for (int32_t i = last; i >= first; --i) {
    int32_t bits;
    std::memcpy(&bits, magnitude + i, sizeof bits);
    lowest = bits == strongest ? i : lowest;
  }
  bin = lowest;
}
}  // namespace

int32_t AnalyseSpectrum(DetectionState& detection) {
  constexpr int32_t n = DetectionState::FftSize;
  float* re = detection.FftRe.data();
  float* im = detection.FftIm.data();

  float* history = detection.FrequencyHistory.data();
  std::memmove(history, history + 1, 100 * sizeof(float));
  history[100] = 0.0f;

  // The window enters unweighted, with imaginary parts 0.
  FftOfReal(n, detection.SampleWindow.data(), re, im);

  // The magnitudes of bins 0..n/2.
  float* magnitude = detection.Magnitude.data();
  MagnitudesOf(n / 2 + 1, re, im, magnitude);

  // The peak: the first of bins 1..n/2 - 1 whose magnitude is strictly
  // greater than that of every bin before it, starting from 0.
  FindPeak(magnitude, n, detection.PeakMagnitude, detection.PeakBin);

  // A strong peak counts only where it stands clear of the rest of the
  // spectrum: noise is strong in every bin, and its loudest bin is chance.
  if (detection.PeakMagnitude > kThreshold &&
      HoldsClearTone(magnitude, n, detection.PeakMagnitude)) {
    constexpr double kHertzPerBin = 44100.0 / 32768.0;
    detection.DetectedFrequency = static_cast<float>(kHertzPerBin * detection.PeakBin);
    history[100] = static_cast<float>(static_cast<int32_t>(detection.DetectedFrequency));
  }
  return 0;
}
}  // namespace tralindo
