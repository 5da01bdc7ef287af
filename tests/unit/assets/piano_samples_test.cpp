// Decodes every piano sample of assets/ with the program's own Ogg Vorbis
// loader and checks its format, length, onset, level and the note it sounds:
// sample i must sound i semitones above the c at 65.41 Hz.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/vorbis_decoder.h"
#include "support/param_names.h"
#include "support/source_files.h"

namespace tralindo {
namespace {

constexpr int kSamples = 37;
constexpr double kLowestHz = 65.40639;  // the c two octaves below middle c
constexpr int kRate = 22050;

std::vector<uint8_t> ReadAsset(const std::string& name) {
  return testing::ReadSourceFile(std::filesystem::path("assets") / name);
}

std::vector<double> Mono(const DecodedSound& sound) {
  std::vector<double> mono(static_cast<size_t>(sound.Frames()));
  for (size_t f = 0; f < mono.size(); ++f) {
    double sum = 0;
    for (int c = 0; c < sound.channels; ++c) sum += sound.samples[f * sound.channels + c];
    mono[f] = sum / sound.channels / 32768.0;
  }
  return mono;
}

// Fundamental frequency by the YIN method: the first lag whose cumulative-mean
// normalised difference falls below a threshold (which keeps it from taking
// a multiple of the period), refined by a parabola through its neighbours.
double EstimateFundamentalHz(const std::vector<double>& x, size_t start, size_t window,
                             double minHz, double maxHz) {
  const int minLag = static_cast<int>(kRate / maxHz);
  const int maxLag = static_cast<int>(kRate / minHz) + 2;
  std::vector<double> d(maxLag + 1, 0.0);
  for (int tau = 1; tau <= maxLag; ++tau) {
    double sum = 0;
    for (size_t j = start; j < start + window; ++j) {
      const double diff = x[j] - x[j + tau];
      sum += diff * diff;
    }
    d[tau] = sum;
  }
  std::vector<double> norm(maxLag + 1, 1.0);
  double running = 0;
  for (int tau = 1; tau <= maxLag; ++tau) {
    running += d[tau];
    norm[tau] = running > 0 ? d[tau] * tau / running : 1.0;
  }
  int best = -1;
  for (int tau = std::max(minLag, 2); tau < maxLag; ++tau) {
    if (norm[tau] < 0.2) {
      while (tau + 1 < maxLag && norm[tau + 1] < norm[tau]) ++tau;
      best = tau;
      break;
    }
  }
  if (best < 0) {
    best = std::max(minLag, 2);
    for (int tau = best; tau < maxLag; ++tau) {
      if (norm[tau] < norm[best]) best = tau;
    }
  }
  const double a = norm[best - 1], b = norm[best], c = norm[best + 1];
  const double denom = a - 2 * b + c;
  const double shift = denom != 0 ? 0.5 * (a - c) / denom : 0.0;
  return kRate / (best + shift);
}

double Rms(const std::vector<double>& x, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += x[i] * x[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

class PianoSampleTest : public ::testing::TestWithParam<int> {};

TEST_P(PianoSampleTest, DecodesToStereoAt22050HzOfAboutOneAndAHalfSeconds) {
  const int i = GetParam();
  const std::vector<uint8_t> bytes = ReadAsset("Piano" + std::to_string(i) + ".ogg");
  ASSERT_FALSE(bytes.empty()) << "missing under " << testing::SourceDir();
  const std::optional<DecodedSound> sound = DecodeOggVorbis(bytes);
  ASSERT_TRUE(sound.has_value()) << "not decodable as Ogg Vorbis";
  EXPECT_EQ(sound->channels, 2);
  EXPECT_EQ(sound->rate, kRate);
  const double seconds = static_cast<double>(sound->Frames()) / kRate;
  EXPECT_GE(seconds, 1.4);
  EXPECT_LE(seconds, 2.0);
}

TEST_P(PianoSampleTest, StartsAtOnceDoesNotClipAndEndsQuietly) {
  const int i = GetParam();
  const std::optional<DecodedSound> sound =
      DecodeOggVorbis(ReadAsset("Piano" + std::to_string(i) + ".ogg"));
  ASSERT_TRUE(sound.has_value());
  const std::vector<double> mono = Mono(*sound);
  ASSERT_GT(mono.size(), static_cast<size_t>(kRate));
  // Sound within the first 10 ms.
  const size_t onsetLimit = kRate / 100;
  double earlyPeak = 0;
  for (size_t f = 0; f < onsetLimit; ++f) earlyPeak = std::max(earlyPeak, std::abs(mono[f]));
  EXPECT_GT(earlyPeak, 0.05) << "no attack within 10 ms";
  // No sample at full scale.
  const auto [lo, hi] = std::minmax_element(sound->samples.begin(), sound->samples.end());
  EXPECT_GT(*lo, -32767);
  EXPECT_LT(*hi, 32767);
  // The end is faded: the last 10 ms are far quieter than the first second.
  const double body = Rms(mono, 0, kRate);
  const double tail = Rms(mono, mono.size() - kRate / 100, mono.size());
  EXPECT_LT(tail, body * 0.05);
}

TEST_P(PianoSampleTest, SoundsItsSemitoneAboveTheLowC) {
  const int i = GetParam();
  const std::optional<DecodedSound> sound =
      DecodeOggVorbis(ReadAsset("Piano" + std::to_string(i) + ".ogg"));
  ASSERT_TRUE(sound.has_value());
  const std::vector<double> mono = Mono(*sound);
  // Search from well below the lowest to well above the highest sample. The
  // period of a low piano tone reads some cents sharp of its fundamental
  // (its upper partials are stretched), so only the nearest semitone counts.
  const double hz = EstimateFundamentalHz(mono, kRate / 20, 4096, 50.0, 700.0);
  const double semitones = 12.0 * std::log2(hz / kLowestHz);
  const int nearest = static_cast<int>(std::lround(semitones));
  EXPECT_EQ(nearest % 12, i % 12) << "pitch class; measured " << hz << " Hz";
  EXPECT_EQ(nearest / 12, i / 12) << "octave; measured " << hz << " Hz";
}

INSTANTIATE_TEST_SUITE_P(AllSamples, PianoSampleTest, ::testing::Range(0, kSamples),
                         ::tralindo::testing::ParamName());

TEST(PianoBankTest, LoudnessIsEvenOverTheRange) {
  std::vector<double> levels;
  for (int i = 0; i < kSamples; ++i) {
    const std::optional<DecodedSound> sound =
        DecodeOggVorbis(ReadAsset("Piano" + std::to_string(i) + ".ogg"));
    ASSERT_TRUE(sound.has_value()) << i;
    // RMS over both channels' values of the first second.
    std::vector<double> values(sound->samples.begin(),
                               sound->samples.begin() + static_cast<long>(kRate) * sound->channels);
    for (double& v : values) v /= 32768.0;
    levels.push_back(20.0 * std::log10(Rms(values, 0, values.size())));
  }
  const auto [quietest, loudest] = std::minmax_element(levels.begin(), levels.end());
  EXPECT_LT(*loudest - *quietest, 3.0) << "RMS spread in dB";
}

}  // namespace
}  // namespace tralindo
