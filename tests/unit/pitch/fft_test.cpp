/*
 * Checks the FFT routines. Every variant this processor supports must give the same bits as a
 * step-by-step reference transform, for complex input, for real input and for magnitudes, and Fft
 * must match the last supported variant. Fft's results must also stay close to a directly
 * evaluated discrete Fourier transform, and a unit impulse must come out exact. Inputs are random
 * whole numbers drawn from fixed seeds, so a failing case repeats from run to run. The transforms
 * work in place on separate real and imaginary arrays.
 */
#include "pitch/fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "unit/pitch/step_by_step_fft.h"

namespace tralindo {
namespace {

constexpr double kTwoPi = 6.283185307179586476925;

std::vector<float> RandomSignal(int32_t n, uint32_t seed, float low, float high) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> dist(low, high);
  std::vector<float> x(static_cast<size_t>(n));
  // Rounding to whole values gives inputs like the integer samples the microphone delivers.
  for (float& v : x) v = std::round(dist(engine));
  return x;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  // memcmp compares bit patterns, so +0 and -0 count as different here, unlike with ==.
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

const char* VariantName(FftVariant variant) {
  switch (variant) {
    case FftVariant::kAvx512:
      return "Avx512";
    case FftVariant::kAvx2:
      return "Avx2";
    // Any variant other than the two named ones prints as "Baseline"; the names make up test-case
    // names.
    default:
      return "Baseline";
  }
}

struct VariantSize {
  FftVariant variant;
  int32_t n;
};

void PrintTo(const VariantSize& c, std::ostream* os) {
  *os << VariantName(c.variant) << " " << c.n;
}

// Every variant this processor runs, at sizes that take the one-at-a-time
// path (up to 64), the smallest vector sizes, and the analysis's 32,768.
std::vector<VariantSize> VariantsAndSizes() {
  std::vector<VariantSize> cases;
  // The supported list depends on the processor, so the number of cases does too: twelve sizes per
  // variant.
  for (FftVariant variant : SupportedFftVariants()) {
    for (int32_t n : {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 4096, 32768}) {
      cases.push_back({variant, n});
    }
  }
  return cases;
}

class FftVariantTest : public ::testing::TestWithParam<VariantSize> {};

TEST_P(FftVariantTest, SameBitsAsTheStepByStepTransform) {
  const auto [variant, n] = GetParam();
  // Real parts across the microphone's range; imaginary parts with both
  // signs, negative zeros among them.
  std::vector<float> re = RandomSignal(n, 7, 0.0f, 65535.0f);
  std::vector<float> im = RandomSignal(n, 8, -3000.0f, 3000.0f);
  // -0.0 and +0.0 differ only in their bits, so this checks that the variant keeps the sign of
  // zero as the reference does.
  if (n > 2) im[1] = -0.0f;
  // Both transforms work in place, so each one gets its own copy of the input.
  std::vector<float> re2 = re, im2 = im;
  FftWithVariant(variant, n, re.data(), im.data());
  testing::StepByStepFft(n, re2.data(), im2.data());
  EXPECT_TRUE(SameBits(re, re2));
  EXPECT_TRUE(SameBits(im, im2));
}

TEST_P(FftVariantTest, RealInputGivesTheSameBitsAndLeavesTheInput) {
  const auto [variant, n] = GetParam();
  const std::vector<float> input = RandomSignal(n, 21, 0.0f, 65535.0f);
  std::vector<float> in = input;
  // Prefilling with -1 makes any output entry the transform fails to write show up as a mismatch.
  std::vector<float> re(static_cast<size_t>(n), -1.0f), im(static_cast<size_t>(n), -1.0f);
  FftOfRealWithVariant(variant, n, in.data(), re.data(), im.data());
  // The reference treats the real input as complex input with all imaginary parts zero.
  std::vector<float> re2 = input, im2(static_cast<size_t>(n), 0.0f);
  testing::StepByStepFft(n, re2.data(), im2.data());
  EXPECT_TRUE(SameBits(re, re2));
  EXPECT_TRUE(SameBits(im, im2));
  // The real-input transform must leave its input unchanged.
  EXPECT_TRUE(SameBits(in, input));
  // A second transform of another input, reusing the working memory.
  const std::vector<float> other = RandomSignal(n, 22, -40000.0f, 40000.0f);
  FftOfRealWithVariant(variant, n, other.data(), re.data(), im.data());
  re2 = other;
  std::fill(im2.begin(), im2.end(), 0.0f);
  testing::StepByStepFft(n, re2.data(), im2.data());
  EXPECT_TRUE(SameBits(re, re2));
  EXPECT_TRUE(SameBits(im, im2));
}

TEST_P(FftVariantTest, MagnitudesAreTheDoublePrecisionRootsRounded) {
  const auto [variant, n] = GetParam();
  const std::vector<float> re = RandomSignal(n, 31, -1e9f, 1e9f);
  const std::vector<float> im = RandomSignal(n, 32, -1e9f, 1e9f);
  // One entry past n is preset to -5 to check that nothing beyond n is written.
  std::vector<float> magnitude(static_cast<size_t>(n) + 1, -5.0f);
  MagnitudesWithVariant(variant, n, re.data(), im.data(), magnitude.data());
  for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
    const double r = re[i], q = im[i];
    // The expected value is computed in double and rounded to float once, and each variant must
    // give exactly that value.
    ASSERT_EQ(magnitude[i], static_cast<float>(std::sqrt(q * q + r * r))) << i;
  }
  EXPECT_EQ(magnitude.back(), -5.0f);
}

INSTANTIATE_TEST_SUITE_P(Variants, FftVariantTest, ::testing::ValuesIn(VariantsAndSizes()),
                         [](const ::testing::TestParamInfo<VariantSize>& info) {
                           // Names take the form "Avx2_N4096".
                           return std::string(VariantName(info.param.variant)) + "_N" +
                                  std::to_string(info.param.n);
                         });

TEST(FftVariants, BaselineIsAlwaysThereAndTheBestIsUsed) {
  const std::vector<FftVariant>& variants = SupportedFftVariants();
  ASSERT_FALSE(variants.empty());
  // Baseline comes first in the list; Fft must give the same bits as the last listed variant, the
  // one it is expected to use.
  EXPECT_EQ(variants.front(), FftVariant::kBaseline);
  constexpr int32_t n = 1024;
  std::vector<float> re = RandomSignal(n, 41, 0.0f, 65535.0f), im(n, 0.0f);
  std::vector<float> re2 = re, im2 = im;
  Fft(n, re.data(), im.data());
  FftWithVariant(variants.back(), n, re2.data(), im2.data());
  EXPECT_TRUE(SameBits(re, re2));
  EXPECT_TRUE(SameBits(im, im2));
}

class FftSizeTest : public ::testing::TestWithParam<int32_t> {};

// Compares the transform of a random signal with a direct evaluation of
// X[k] = sum x[t] e^(-2 pi i k t / n) on a sample of bins.
TEST_P(FftSizeTest, MatchesTheDirectTransform) {
  const int32_t n = GetParam();
  const std::vector<float> x = RandomSignal(n, 11, 0.0f, 65535.0f);
  std::vector<float> re = x;
  std::vector<float> im(static_cast<size_t>(n), 0.0f);
  Fft(n, re.data(), im.data());

  // Cosine and sine tables over one period. Reducing k·t modulo n picks an exact table angle
  // instead of evaluating a large argument.
  std::vector<double> c(static_cast<size_t>(n)), s(static_cast<size_t>(n));
  for (int32_t t = 0; t < n; ++t) {
    c[static_cast<size_t>(t)] = std::cos(kTwoPi * t / n);
    s[static_cast<size_t>(t)] = std::sin(kTwoPi * t / n);
  }
  std::vector<int32_t> bins;
  for (int32_t k = 0; k < std::min(n, 16); ++k) bins.push_back(k);
  std::mt19937 engine(3);
  std::uniform_int_distribution<int32_t> pick(0, n - 1);
  // Bins 0 to 15, plus 48 random bins when n > 16, then the middle and last bins. For n = 2 the
  // list is 0, 1, 1, 1.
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
    // Bin 0 is left out of the sum, and bins.size() - 1 in the average leaves out its one entry at
    // the start of the list.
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
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return "N" + std::to_string(info.param);
                         });

TEST(Fft, UnitImpulsesGiveEveryBinExactly) {
  // An impulse at entry 0 transforms without any rounding: every bin holds
  // its height, in both parts.
  constexpr int32_t n = 32768;
  std::vector<float> re(n, 0.0f), im(n, 0.0f);
  re[0] = 3.0f;
  im[0] = -2.0f;
  Fft(n, re.data(), im.data());
  // Every one of the 32,768 bins must hold exactly 3 and -2.
  EXPECT_EQ(std::count(re.begin(), re.end(), 3.0f), n);
  EXPECT_EQ(std::count(im.begin(), im.end(), -2.0f), n);
}

}  // namespace
}  // namespace tralindo
