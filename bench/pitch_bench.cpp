// Time of one capture and analysis of a full window (CaptureAudio with
// AnalyseSpectrum), next to FFTW's single-precision transform of the same size
// measured in the same run.
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "pitch/capture.h"
#include "pitch/detection_state.h"
#include "pitch/fft.h"
#include "support/fakes.h"

namespace {

using tralindo::AlDevice;

// A capture device that always has the same 8,820 frames of a sung tone
// waiting (about 200 ms), copied out in one block.
class BenchCaptureDevice : public tralindo::testing::FakeOpenAl {
 public:
  std::vector<int16_t> frames;
  void alcGetIntegerv(AlDevice, int32_t, int32_t, int32_t* data) override {
    *data = static_cast<int32_t>(frames.size());
  }
  void alcCaptureSamples(AlDevice, void* buffer, int32_t count) override {
    std::memcpy(buffer, frames.data(), static_cast<size_t>(count) * sizeof(int16_t));
  }
};

// The median and the best of `runs` timed runs, in milliseconds. On a busy
// machine the best is the steadier figure.
struct Timing {
  double median;
  double best;
};

Timing Measure(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  times.reserve(static_cast<size_t>(runs));
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  const double median = times[static_cast<size_t>(runs / 2)];
  return {median, *std::min_element(times.begin(), times.end())};
}

void PrintTiming(const char* what, const Timing& t) {
  std::printf("%-46s %8.4f ms median, %8.4f ms best\n", what, t.median, t.best);
}

}  // namespace

int main() {
  constexpr int kRuns = 200;
  constexpr int32_t kN = tralindo::DetectionState::FftSize;

  BenchCaptureDevice device;
  tralindo::DetectionState detection;
  tralindo::AllocateDetectionTables(detection);
  tralindo::AllocateAnalysisBuffers(detection);
  tralindo::OpenCaptureDevice(detection, device);
  // A voice-like tone: a fundamental, two weaker harmonics and a little noise.
  for (int32_t t = 0; t < 8820; ++t) {
    const double x = 2.0 * 3.14159265358979 * 220.0 * t / 44100.0;
    const double v = 3000.0 * std::sin(x) + 1200.0 * std::sin(2 * x) + 500.0 * std::sin(3 * x) +
                     ((t * 7919) % 201 - 100);
    device.frames.push_back(static_cast<int16_t>(std::lround(v)));
  }
  // Fill the window, so every measured analysis runs on a full one.
  for (int i = 0; i < 8; ++i) tralindo::CaptureAudio(detection, device);

  const Timing capture = Measure(kRuns, [&] { tralindo::CaptureAudio(detection, device); });
  std::vector<float> re(kN), im(kN);
  const Timing realFft = Measure(
      kRuns, [&] { tralindo::FftOfReal(kN, detection.SampleWindow.data(), re.data(), im.data()); });
  const Timing fft = Measure(kRuns, [&] {
    std::copy_n(detection.SampleWindow.begin(), kN, re.begin());
    std::fill(im.begin(), im.end(), 0.0f);
    tralindo::Fft(kN, re.data(), im.data());
  });

  fftwf_complex* in = fftwf_alloc_complex(kN);
  fftwf_complex* out = fftwf_alloc_complex(kN);
  float* realIn = fftwf_alloc_real(kN);
  fftwf_plan complexPlan = fftwf_plan_dft_1d(kN, in, out, FFTW_FORWARD, FFTW_MEASURE);
  fftwf_plan realPlan = fftwf_plan_dft_r2c_1d(kN, realIn, out, FFTW_MEASURE);
  for (int32_t i = 0; i < kN; ++i) {
    in[i][0] = detection.SampleWindow[static_cast<size_t>(i)];
    in[i][1] = 0.0f;
    realIn[i] = in[i][0];
  }
  const Timing fftwComplex = Measure(kRuns, [&] { fftwf_execute(complexPlan); });
  const Timing fftwReal = Measure(kRuns, [&] { fftwf_execute(realPlan); });

  std::printf("detected frequency (newest history entry): %.0f Hz\n",
              static_cast<double>(detection.FrequencyHistory[100]));
  std::printf("runs: %d each\n", kRuns);
  PrintTiming("CaptureAudio + AnalyseSpectrum, full window:", capture);
  PrintTiming("  of which the window's transform (FftOfReal):", realFft);
  PrintTiming("in-place Fft (copy included):", fft);
  PrintTiming("FFTW complex 32768-point transform:", fftwComplex);
  PrintTiming("FFTW real-input 32768-point transform:", fftwReal);
  std::printf("ratio analysis / FFTW complex:  %6.2f median, %6.2f best\n",
              capture.median / fftwComplex.median, capture.best / fftwComplex.best);
  std::printf("ratio analysis / FFTW real-input: %6.2f median, %6.2f best\n",
              capture.median / fftwReal.median, capture.best / fftwReal.best);

  fftwf_destroy_plan(complexPlan);
  fftwf_destroy_plan(realPlan);
  fftwf_free(in);
  fftwf_free(out);
  fftwf_free(realIn);
  return 0;
}
