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
#include "unit/pitch/step_by_step_fft.h"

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

// `count` pulses of the given height spread evenly over the window, the
// first at entry 0.
Generator Pulses(int32_t count, float height) {
  return [=](int32_t t) { return t % (kN / count) == 0 ? height : 0.0f; };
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
        // Four equal pulses a quarter window apart put exactly four times
        // their height into every fourth bin and 0 elsewhere: exactly
        // 100,000 does not pass, a little more does, in bin 4 (5.38 Hz).
        SpectrumCase{"PulsesAtThreshold", Pulses(4, 25000.0f), 0.0f, 4, 100000.0, 0.0},
        SpectrumCase{"PulsesAboveThreshold", Pulses(4, 25001.0f), 5.0f, 4, 100004.0, 0.0},
        // An impulse at entry 0 puts exactly its height into every bin: all
        // bins tie and the lowest is the peak, but a flat spectrum holds no
        // tone, however strong.
        SpectrumCase{"ImpulseIsNoTone", [](int32_t t) { return t == 0 ? 900000.0f : 0.0f; }, 0.0f,
                     1, 900000.0, 0.0},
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

// What the analysis found before it asked for a clear tone: the peak of the
// step-by-step transform's magnitudes and the history entry that the
// threshold alone gives.
struct PlainDetection {
  int32_t peakBin = 0;
  float peakMagnitude = 0.0f;
  float history = 0.0f;
};

PlainDetection DetectWithoutToneCheck(const std::vector<float>& window) {
  std::vector<float> re(window.begin(), window.begin() + kN), im(kN, 0.0f);
  testing::StepByStepFft(kN, re.data(), im.data());
  PlainDetection found;
  for (int32_t i = 1; i <= kN / 2 - 1; ++i) {
    const double r = re[static_cast<size_t>(i)], q = im[static_cast<size_t>(i)];
    const float magnitude = static_cast<float>(std::sqrt(q * q + r * r));
    if (magnitude > found.peakMagnitude) {
      found.peakMagnitude = magnitude;
      found.peakBin = i;
    }
  }
  if (found.peakMagnitude > 100000.0f) {
    const float hz = static_cast<float>(44100.0 / 32768.0 * found.peakBin);
    found.history = static_cast<float>(static_cast<int32_t>(hz));
  }
  return found;
}

// Microphone windows as sample values 0..65,535 (the signed sample plus
// 32,768), each rounded to a whole value and held within the 16-bit range.
std::vector<float> ToWindow(const std::vector<double>& samples) {
  std::vector<float> window(samples.size());
  for (size_t t = 0; t < samples.size(); ++t) {
    const double v = std::clamp(std::round(samples[t]), -32768.0, 32767.0);
    window[t] = static_cast<float>(v + 32768.0);
  }
  return window;
}

double Rms(const std::vector<double>& samples) {
  double sum = 0.0;
  for (double v : samples) sum += v * v;
  return std::sqrt(sum / static_cast<double>(samples.size()));
}

// White noise, uniform, with the given level relative to full scale (rms),
// or over the whole 16-bit range for full strength.
std::vector<double> WhiteNoise(double rmsDbfs, uint32_t seed, bool fullStrength = false) {
  const double amplitude =
      fullStrength ? 32767.0 : 32767.0 * std::pow(10.0, rmsDbfs / 20.0) * std::sqrt(3.0);
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> dist(-amplitude, amplitude);
  std::vector<double> noise(kN);
  for (double& v : noise) v = dist(engine);
  return noise;
}

// A sung tone: a fundamental with four weaker harmonics and a slight
// vibrato, its peak at `level` of full scale, with breath noise (white) the
// given number of decibels below the tone's power, or none.
std::vector<double> Voice(double hz, double level, double breathDb, uint32_t seed) {
  constexpr double kHarmonics[] = {1.0, 0.45, 0.25, 0.12, 0.06};
  std::vector<double> voice(kN);
  double phase = 0.0;
  double peak = 0.0;
  for (int32_t t = 0; t < kN; ++t) {
    phase += kTwoPi * hz / 44100.0 * (1.0 + 0.002 * std::sin(kTwoPi * 5.3 * t / 44100.0));
    double v = 0.0;
    for (int32_t k = 0; k < 5; ++k) v += kHarmonics[k] * std::sin((k + 1) * phase + 0.3 * k);
    voice[static_cast<size_t>(t)] = v;
    peak = std::max(peak, std::abs(v));
  }
  for (double& v : voice) v *= level * 32767.0 / peak;
  if (breathDb < 0.0) {
    const double noiseRms = Rms(voice) * std::pow(10.0, breathDb / 20.0);
    std::mt19937 engine(seed);
    std::normal_distribution<double> dist(0.0, noiseRms);
    for (double& v : voice) v += dist(engine);
  }
  return voice;
}

std::vector<double> Tone(double hz, double amplitude) {
  std::vector<double> tone(kN);
  for (int32_t t = 0; t < kN; ++t)
    tone[static_cast<size_t>(t)] = amplitude * std::sin(kTwoPi * hz * t / 44100.0);
  return tone;
}

struct SignalCase {
  std::string name;
  std::function<std::vector<double>()> samples;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class ClearToneTest : public ::testing::TestWithParam<SignalCase> {};

// Every clear tone gives the frequency, peak bin and peak magnitude that the
// threshold alone gives.
TEST_P(ClearToneTest, GivesTheFrequencyOfTheThresholdAlone) {
  const std::vector<float> window = ToWindow(GetParam().samples());
  const PlainDetection plain = DetectWithoutToneCheck(window);
  ASSERT_GT(plain.history, 0.0f) << "the case must hold a detectable tone";
  DetectionState d = MakeDetection();
  std::copy(window.begin(), window.end(), d.SampleWindow.begin());
  AnalyseSpectrum(d);
  EXPECT_EQ(d.FrequencyHistory[100], plain.history);
  EXPECT_EQ(d.PeakBin, plain.peakBin);
  EXPECT_EQ(d.PeakMagnitude, plain.peakMagnitude);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, ClearToneTest,
    ::testing::Values(
        SignalCase{"Tone110", [] { return Tone(110.0, 1000.0); }},
        SignalCase{"Tone440", [] { return Tone(440.0, 1000.0); }},
        SignalCase{"Tone1000Loud", [] { return Tone(1000.0, 30000.0); }},
        // About 40 dB above the threshold's amplitude of 6.1.
        SignalCase{"Tone262Quiet", [] { return Tone(261.63, 60.0); }},
        SignalCase{"Voice110", [] { return Voice(110.0, 0.35, 0.0, 1); }},
        SignalCase{"Voice196", [] { return Voice(196.0, 0.35, 0.0, 1); }},
        SignalCase{"Voice440Quiet", [] { return Voice(440.0, 0.01, 0.0, 1); }},
        SignalCase{"Voice880", [] { return Voice(880.0, 0.35, 0.0, 1); }},
        SignalCase{"Voice130WithBreath20dBBelow", [] { return Voice(130.81, 0.35, -20.0, 2); }},
        SignalCase{"Voice247WithBreath20dBBelow", [] { return Voice(246.94, 0.35, -20.0, 3); }},
        SignalCase{"Voice392WithBreath20dBBelow", [] { return Voice(392.0, 0.05, -20.0, 4); }},
        SignalCase{"Voice659WithBreath20dBBelow", [] { return Voice(659.26, 0.35, -20.0, 5); }},
        SignalCase{"Voice220WithBreath10dBBelow", [] { return Voice(220.0, 0.35, -10.0, 6); }}),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

class NoiseTest : public ::testing::TestWithParam<SignalCase> {};

// White noise passes the threshold, and its strongest bin would be taken for
// a sung frequency; it is no detection. The peak state still follows the
// spectrum.
TEST_P(NoiseTest, IsNoDetection) {
  const std::vector<float> window = ToWindow(GetParam().samples());
  const PlainDetection plain = DetectWithoutToneCheck(window);
  ASSERT_GT(plain.history, 0.0f) << "the threshold alone must take the noise for a tone";
  DetectionState d = MakeDetection();
  std::copy(window.begin(), window.end(), d.SampleWindow.begin());
  d.DetectedFrequency = 123.0f;
  AnalyseSpectrum(d);
  EXPECT_EQ(d.FrequencyHistory[100], 0.0f);
  EXPECT_EQ(d.DetectedFrequency, 123.0f);
  EXPECT_EQ(d.PeakBin, plain.peakBin);
  EXPECT_EQ(d.PeakMagnitude, plain.peakMagnitude);
}

std::vector<SignalCase> NoiseCases() {
  std::vector<SignalCase> cases;
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    cases.push_back({"FullStrengthSeed" + std::to_string(seed),
                     [seed] { return WhiteNoise(0.0, seed, true); }});
    cases.push_back(
        {"Minus30dBFSSeed" + std::to_string(seed), [seed] { return WhiteNoise(-30.0, seed); }});
  }
  cases.push_back({"Minus40dBFS", [] { return WhiteNoise(-40.0, 9); }});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(White, NoiseTest, ::testing::ValuesIn(NoiseCases()),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                           return info.param.name;
                         });

// Even bins of 2 h1 + h2 and odd bins of h2 (two pulses half a window apart
// and a third on the first): the median of bins 1..16,383 is h2, the peak
// 2 h1 + h2 in bin 2. The peak must stand more than 20 times above the
// median.
TEST(AnalyseSpectrum, PeakMustStandMoreThanTwentyTimesAboveTheMedian) {
  struct Case {
    float h1;
    float history;
  };
  for (const Case& c : {Case{95000.0f, 0.0f}, Case{95001.0f, 2.0f}}) {
    DetectionState d = MakeDetection();
    FillWindow(d,
               [&](int32_t t) { return t == 0 ? c.h1 + 10000.0f : (t == kN / 2 ? c.h1 : 0.0f); });
    AnalyseSpectrum(d);
    EXPECT_EQ(d.Magnitude[1], 10000.0f);
    EXPECT_EQ(d.PeakBin, 2);
    EXPECT_EQ(d.PeakMagnitude, 2.0f * c.h1 + 10000.0f);
    EXPECT_EQ(d.FrequencyHistory[100], c.history) << c.h1;
  }
}

// The analysis keeps the specified transform and magnitudes bit for bit.
TEST(AnalyseSpectrum, TransformAndMagnitudesHaveTheBitsOfTheStepByStepTransform) {
  DetectionState d = MakeDetection();
  const std::vector<float> window = ToWindow(Voice(233.08, 0.3, -20.0, 8));
  std::copy(window.begin(), window.end(), d.SampleWindow.begin());
  AnalyseSpectrum(d);
  std::vector<float> re(window), im(kN, 0.0f);
  testing::StepByStepFft(kN, re.data(), im.data());
  EXPECT_EQ(std::memcmp(d.FftRe.data(), re.data(), kN * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(d.FftIm.data(), im.data(), kN * sizeof(float)), 0);
  for (int32_t i = 0; i <= kN / 2; ++i) {
    const double r = re[static_cast<size_t>(i)], q = im[static_cast<size_t>(i)];
    ASSERT_EQ(d.Magnitude[static_cast<size_t>(i)], static_cast<float>(std::sqrt(q * q + r * r)))
        << i;
  }
}
}  // namespace
}  // namespace tralindo
