#include "pitch/spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pitch/detection_state.h"
#include "support/param_names.h"

namespace tralindo {
namespace {

constexpr int32_t kN = DetectionState::FftSize;
constexpr double kTwoPi = 6.283185307179586476925;

DetectionState MakeDetection() {
  DetectionState detection;
  AllocateDetectionTables(detection);
  AllocateAnalysisBuffers(detection);
  return detection;
}

// Window generators: the value of window entry t.
using Generator = std::function<float(int32_t t)>;

Generator Constant(float value) {
  return [value](int32_t) { return value; };
}
// A sine of the given frequency in hertz around 32,768, rounded to whole
// sample values as the microphone delivers them.
Generator SampledSine(double hertz, double amplitude) {
  return [=](int32_t t) {
    return static_cast<float>(
        std::lround(32768.0 + amplitude * std::sin(kTwoPi * hertz * t / 44100.0)));
  };
}
// A cosine at the centre of a bin around 32,768, not rounded.
Generator BinCentre(int32_t bin, double amplitude) {
  return [=](int32_t t) {
    const int64_t phase = (static_cast<int64_t>(bin) * t) % kN;
    return static_cast<float>(32768.0 +
                              amplitude * std::cos(kTwoPi * static_cast<double>(phase) / kN));
  };
}

void FillWindow(DetectionState& d, const Generator& g) {
  for (int32_t t = 0; t < kN; ++t) d.SampleWindow[static_cast<size_t>(t)] = g(t);
}

struct SpectrumCase {
  std::string name;
  Generator window;
  float history;         // expected newest history entry
  int32_t peakBin;       // expected peak bin
  double peakMagnitude;  // expected peak magnitude
  double tolerance;      // allowed deviation of the peak magnitude (0: exact)
};

void PrintTo(const SpectrumCase& c, std::ostream* os) { *os << c.name; }

class AnalyseSpectrumTest : public ::testing::TestWithParam<SpectrumCase> {};

TEST_P(AnalyseSpectrumTest, PeakThresholdAndHistory) {
  const SpectrumCase& c = GetParam();
  DetectionState d = MakeDetection();
  FillWindow(d, c.window);
  d.FrequencyHistory[100] = 77.0f;
  AnalyseSpectrum(d);
  EXPECT_EQ(d.FrequencyHistory[100], c.history);
  EXPECT_EQ(d.FrequencyHistory[99], 77.0f);
  EXPECT_EQ(d.PeakBin, c.peakBin);
  if (c.tolerance == 0.0) {
    EXPECT_EQ(d.PeakMagnitude, static_cast<float>(c.peakMagnitude));
  } else {
    EXPECT_NEAR(d.PeakMagnitude, c.peakMagnitude, c.tolerance);
  }
}

const double kHalfStepPeak = 32768.0 / std::sin(3.14159265358979323846 / kN);

INSTANTIATE_TEST_SUITE_P(
    Windows, AnalyseSpectrumTest,
    ::testing::Values(
        SpectrumCase{"Zeros", Constant(0.0f), 0.0f, 0, 0.0, 0.0},
        // A silent microphone: everything lands in bin 0.
        SpectrumCase{"Constant", Constant(32768.0f), 0.0f, 0, 0.0, 0.0},
        // A half-filled window of silence: a step, strongest in bin 1.
        SpectrumCase{"HalfFilled", [](int32_t t) { return t < kN / 2 ? 0.0f : 32768.0f; }, 1.0f, 1,
                     kHalfStepPeak, kHalfStepPeak * 1e-4},
        SpectrumCase{"Sine440", SampledSine(440.0, 1000.0), 440.0f, 327, 1.62e7, 0.05e7},
        // 220 Hz lies almost half a bin above the centre of bin 163.
        SpectrumCase{"Sine220", SampledSine(220.0, 1000.0), 219.0f, 163, 1.11e7, 0.05e7},
        // At a bin's centre a full-window sine of amplitude A gives A x 16,384.
        SpectrumCase{"BinCentreAmplitude6", BinCentre(327, 6.0), 0.0f, 327, 98304.0, 20.0},
        SpectrumCase{"BinCentreAmplitude7", BinCentre(327, 7.0), 440.0f, 327, 114688.0, 20.0},
        // The single-precision twiddle recurrence lets the magnitude drift by
        // up to a few parts in ten thousand in the highest bins.
        SpectrumCase{"HighestSearchedBin", BinCentre(16383, 1000.0), 22048.0f, 16383, 1.6384e7,
                     1.6384e7 * 5e-4},
        // An impulse at entry 0 puts exactly its height into every bin: all
        // bins tie, the lowest wins, and exactly 100,000 does not pass.
        SpectrumCase{"ImpulseAtThreshold", [](int32_t t) { return t == 0 ? 100000.0f : 0.0f; },
                     0.0f, 1, 100000.0, 0.0},
        SpectrumCase{"ImpulseAboveThreshold", [](int32_t t) { return t == 0 ? 100001.0f : 0.0f; },
                     1.0f, 1, 100001.0, 0.0},
        // Two impulses half a window apart: every even bin holds exactly
        // 120,000 and every odd bin 0; the lowest even bin wins the tie.
        SpectrumCase{"TieAmongEvenBins",
                     [](int32_t t) { return t == 0 || t == kN / 2 ? 60000.0f : 0.0f; }, 2.0f, 2,
                     120000.0, 0.0}),
    [](const ::testing::TestParamInfo<SpectrumCase>& info) { return info.param.name; });

TEST(AnalyseSpectrum, ConstantWindowLeavesAllEnergyInBinZero) {
  DetectionState d = MakeDetection();
  FillWindow(d, Constant(32768.0f));
  AnalyseSpectrum(d);
  EXPECT_EQ(d.Magnitude[0], 32768.0f * 32768.0f);
  for (int32_t i = 1; i <= kN / 2; ++i) ASSERT_EQ(d.Magnitude[static_cast<size_t>(i)], 0.0f) << i;
}

TEST(AnalyseSpectrum, DetectedFrequencyIsTheBinFrequencyBeforeTruncation) {
  DetectionState d = MakeDetection();
  FillWindow(d, SampledSine(440.0, 1000.0));
  AnalyseSpectrum(d);
  EXPECT_EQ(d.DetectedFrequency, static_cast<float>(327 * 1.3458251953125));
  // An analysis without a detection leaves it as it was.
  FillWindow(d, Constant(0.0f));
  AnalyseSpectrum(d);
  EXPECT_EQ(d.FrequencyHistory[100], 0.0f);
  EXPECT_EQ(d.DetectedFrequency, static_cast<float>(327 * 1.3458251953125));
}

TEST(AnalyseSpectrum, HistoryMovesOnAtEveryAnalysis) {
  DetectionState d = MakeDetection();
  FillWindow(d, SampledSine(440.0, 1000.0));
  AnalyseSpectrum(d);
  FillWindow(d, Constant(0.0f));
  for (int32_t k = 1; k <= 100; ++k) {
    AnalyseSpectrum(d);
    ASSERT_EQ(d.FrequencyHistory[static_cast<size_t>(100 - k)], 440.0f) << k;
    ASSERT_EQ(std::count(d.FrequencyHistory.begin(), d.FrequencyHistory.end(), 0.0f), 100) << k;
  }
  AnalyseSpectrum(d);
  EXPECT_EQ(std::count(d.FrequencyHistory.begin(), d.FrequencyHistory.end(), 0.0f), 101);
}

TEST(AnalyseSpectrum, TouchesOnlyTheWorkingEntries) {
  DetectionState d = MakeDetection();
  FillWindow(d, SampledSine(440.0, 1000.0));
  std::fill(d.FftRe.begin() + kN, d.FftRe.end(), -5.0f);
  std::fill(d.FftIm.begin() + kN, d.FftIm.end(), -5.0f);
  std::fill(d.Magnitude.begin() + kN / 2 + 1, d.Magnitude.end(), -5.0f);
  const std::vector<float> window = d.SampleWindow;
  AnalyseSpectrum(d);
  EXPECT_EQ(d.SampleWindow, window);
  EXPECT_EQ(std::count(d.FftRe.begin() + kN, d.FftRe.end(), -5.0f), 44100 - kN);
  EXPECT_EQ(std::count(d.FftIm.begin() + kN, d.FftIm.end(), -5.0f), 44100 - kN);
  EXPECT_EQ(std::count(d.Magnitude.begin() + kN / 2 + 1, d.Magnitude.end(), -5.0f),
            44100 - kN / 2 - 1);
}

// The transform written out step by step, one butterfly at a time in the
// loop order of the textbook form. The transform under test groups its
// butterflies differently for speed and must give the same bits.
void StepByStepFft(int32_t n, float* re, float* im) {
  const int32_t nm1 = n - 1;
  const int32_t nd2 = n / 2;
  const int32_t m = static_cast<int32_t>(std::log(static_cast<double>(n)) / std::log(2.0));
  int32_t j = nd2;
  for (int32_t i = 1; i <= n - 2; ++i) {
    if (i < j) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
    int32_t k = nd2;
    while (k <= j) {
      j -= k;
      k /= 2;
    }
    j += k;
  }
  for (int32_t l = 1; l <= m; ++l) {
    const int32_t le = static_cast<int32_t>(std::pow(2.0, l));
    const int32_t le2 = le / 2;
    float ur = 1.0f;
    float ui = 0.0f;
    const double degrees = 180.0 / le2;
    const float sr = static_cast<float>(std::cos(degrees * (3.14159265358979323846 / 180.0)));
    const double si = -std::sin(degrees * (3.14159265358979323846 / 180.0));
    for (int32_t jj = 1; jj <= le2; ++jj) {
      for (int32_t i = jj - 1; i <= nm1; i += le) {
        const int32_t ip = i + le2;
        const double tr = static_cast<double>(re[ip]) * ur - static_cast<double>(im[ip]) * ui;
        const double ti = static_cast<double>(re[ip]) * ui + static_cast<double>(im[ip]) * ur;
        re[ip] = static_cast<float>(re[i] - tr);
        im[ip] = static_cast<float>(im[i] - ti);
        re[i] = static_cast<float>(re[i] + tr);
        im[i] = static_cast<float>(im[i] + ti);
      }
      const double oldR = ur;
      ur = static_cast<float>(oldR * sr - static_cast<double>(ui) * si);
      ui = static_cast<float>(oldR * si + static_cast<double>(ui) * sr);
    }
  }
}

std::vector<float> RandomSignal(int32_t n, uint32_t seed, float low, float high) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> dist(low, high);
  std::vector<float> x(static_cast<size_t>(n));
  for (float& v : x) v = std::round(dist(engine));
  return x;
}

class FftSizeTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(FftSizeTest, SameBitsAsTheStepByStepTransform) {
  const int32_t n = GetParam();
  std::vector<float> re = RandomSignal(n, 7, 0.0f, 65535.0f);
  std::vector<float> im = RandomSignal(n, 8, -3000.0f, 3000.0f);
  std::vector<float> re2 = re, im2 = im;
  Fft(n, re.data(), im.data());
  StepByStepFft(n, re2.data(), im2.data());
  EXPECT_EQ(std::memcmp(re.data(), re2.data(), re.size() * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(im.data(), im2.data(), im.size() * sizeof(float)), 0);
}

// Compares the transform of a random signal with a direct evaluation of
// X[k] = sum x[t] e^(-2 pi i k t / n) on a sample of bins.
TEST_P(FftSizeTest, MatchesTheDirectTransform) {
  const int32_t n = GetParam();
  const std::vector<float> x = RandomSignal(n, 11, 0.0f, 65535.0f);
  std::vector<float> re = x;
  std::vector<float> im(static_cast<size_t>(n), 0.0f);
  Fft(n, re.data(), im.data());

  std::vector<double> c(static_cast<size_t>(n)), s(static_cast<size_t>(n));
  for (int32_t t = 0; t < n; ++t) {
    c[static_cast<size_t>(t)] = std::cos(kTwoPi * t / n);
    s[static_cast<size_t>(t)] = std::sin(kTwoPi * t / n);
  }
  std::vector<int32_t> bins;
  for (int32_t k = 0; k < std::min(n, 16); ++k) bins.push_back(k);
  std::mt19937 engine(3);
  std::uniform_int_distribution<int32_t> pick(0, n - 1);
  for (int32_t i = 0; i < 48 && n > 16; ++i) bins.push_back(pick(engine));
  bins.push_back(n / 2);
  bins.push_back(n - 1);

  double sumSquares = 0.0;
  double worst = 0.0;
  for (int32_t k : bins) {
    double xr = 0.0, xi = 0.0;
    for (int32_t t = 0; t < n; ++t) {
      const size_t phase = static_cast<size_t>((static_cast<int64_t>(k) * t) % n);
      xr += x[static_cast<size_t>(t)] * c[phase];
      xi -= x[static_cast<size_t>(t)] * s[phase];
    }
    if (k != 0) sumSquares += xr * xr + xi * xi;
    worst = std::max(worst,
                     std::hypot(re[static_cast<size_t>(k)] - xr, im[static_cast<size_t>(k)] - xi));
  }
  // The typical magnitude of a bin other than 0 (which holds the offset).
  // The twiddle factors are carried by a single-precision recurrence (the
  // cosine of the last stages' step rounds to 1), which sets this limit.
  const double typical = std::sqrt(sumSquares / static_cast<double>(bins.size() - 1));
  EXPECT_LT(worst, 6e-4 * typical) << "worst " << worst << " typical " << typical;
}

INSTANTIATE_TEST_SUITE_P(Sizes, FftSizeTest, ::testing::Values(2, 4, 8, 16, 64, 1024, 32768),
                         ::tralindo::testing::ParamName());

TEST(Fft, UnitImpulsesGiveEveryBinExactly) {
  // An impulse at entry 0 transforms without any rounding: every bin holds
  // its height, in both parts.
  std::vector<float> re(kN, 0.0f), im(kN, 0.0f);
  re[0] = 3.0f;
  im[0] = -2.0f;
  Fft(kN, re.data(), im.data());
  EXPECT_EQ(std::count(re.begin(), re.end(), 3.0f), kN);
  EXPECT_EQ(std::count(im.begin(), im.end(), -2.0f), kN);
}

}  // namespace
}  // namespace tralindo
