#include "pitch/frequency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "support/param_names.h"

namespace tralindo {
namespace {

struct FoldCase {
  float input;
  float expected;
};

class FoldFrequencyTest : public ::testing::TestWithParam<FoldCase> {};

TEST_P(FoldFrequencyTest, HalvesUntilBelowTheCeiling) {
  const FoldCase c = GetParam();
  // The halvings are exact, so the results compare exactly.
  EXPECT_EQ(FoldFrequency(c.input), c.expected) << c.input;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FoldFrequencyTest,
    ::testing::Values(FoldCase{440.0f, 27.5f}, FoldCase{50.0f, 25.0f}, FoldCase{0.0f, 0.0f},
                      FoldCase{20.0f, 10.0f},
                      // Half of the float 65.4 is the stored ceiling 32.7 and is halved again.
                      FoldCase{65.4f, 65.4f / 4.0f}, FoldCase{32.7f, 32.7f / 2.0f},
                      FoldCase{261.0f, 32.625f}, FoldCase{262.0f, 16.375f},
                      FoldCase{22048.0f, 22048.0f / 1024.0f}),
    [](const ::testing::TestParamInfo<FoldCase>& info) {
      return ::tralindo::testing::CaseName(info.param.input, "Hz");
    });

TEST(FoldFrequency, SixtyFiveFourEndsAtSixteenThirtyFive) {
  EXPECT_NEAR(FoldFrequency(65.4f), 16.35f, 1e-6f);
  EXPECT_LT(FoldFrequency(65.4f), 16.36f);
}

TEST(NoteFrequency, UsesTheWidenedSingleConstants) {
  // Base and ratio are the single-precision values widened to double.
  EXPECT_EQ(NoteFrequency(0), 16.351591110229492);
  EXPECT_EQ(NoteFrequency(1), 16.351591110229492 * 1.0594630241394043);
  EXPECT_LT(NoteFrequency(9), 27.5);
  EXPECT_NEAR(NoteFrequency(9), 27.49997, 1e-5);
  EXPECT_NEAR(NoteFrequency(12), 32.70316, 1e-5);
  EXPECT_NEAR(NoteFrequency(-12), 16.351591110229492 / 1.9999984, 1e-5);
}

TEST(NoteFrequency, PitchClassesOfTheReferenceOctave) {
  const double expected[12] = {16.3516, 17.3239, 18.3540, 19.4454, 20.6017, 21.8267,
                               23.1246, 24.4997, 25.9565, 27.5000, 29.1352, 30.8677};
  for (int32_t n = 0; n < 12; ++n) EXPECT_NEAR(NoteFrequency(n), expected[n], 5e-5) << n;
}

struct TallyCase {
  float input;
  int32_t pitchClass;
};

class TallyPitchClassTest : public ::testing::TestWithParam<TallyCase> {};

TEST_P(TallyPitchClassTest, RaisesExactlyOneCounter) {
  const TallyCase c = GetParam();
  std::vector<int32_t> tallies(12, 0);
  tallies[5] = 3;  // earlier counts stay as they are
  TallyPitchClass(tallies, c.input);
  std::vector<int32_t> expected(12, 0);
  expected[5] = 3;
  expected[static_cast<size_t>(c.pitchClass)] += 1;
  EXPECT_EQ(tallies, expected) << c.input;
}

INSTANTIATE_TEST_SUITE_P(
    Frequencies, TallyPitchClassTest,
    ::testing::Values(TallyCase{440.0f, 9}, TallyCase{220.0f, 9}, TallyCase{55.0f, 9},
                      TallyCase{392.0f, 7}, TallyCase{1000.0f, 11},
                      // 32.625 lies above all twelve boundaries: k = 12, class 0.
                      TallyCase{261.0f, 0}, TallyCase{262.0f, 0}, TallyCase{51.0f, 8},
                      TallyCase{50.0f, 7}, TallyCase{22048.0f, 5}),
    [](const ::testing::TestParamInfo<TallyCase>& info) {
      return ::tralindo::testing::CaseName(info.param.input, "Hz_is_class", info.param.pitchClass);
    });

// The boundaries of the pitch classes, as folded frequencies to five decimals.
// Each input is twice the folded value, so one exact halving brings it there.
std::vector<TallyCase> BoundaryCases() {
  const double boundaries[12] = {16.83073, 17.83153, 18.89185, 20.01522, 21.20538, 22.46632,
                                 23.80224, 25.21759, 26.71710, 28.30578, 29.98893, 31.77216};
  std::vector<TallyCase> cases;
  cases.push_back({2.0f * 16.5f, 0});
  cases.push_back({2.0f * 32.6f, 0});
  for (int32_t j = 0; j < 12; ++j) {
    cases.push_back({2.0f * static_cast<float>(boundaries[j] - 1e-5), j % 12});
    cases.push_back({2.0f * static_cast<float>(boundaries[j] + 1e-5), (j + 1) % 12});
  }
  // A value equal to the lowest boundary belongs to the upper class; the
  // float just below it to the lower one.
  cases.push_back({2.0f * 16.830728f, 1});
  cases.push_back({2.0f * std::nextafter(16.830728f, 0.0f), 0});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Boundaries, TallyPitchClassTest, ::testing::ValuesIn(BoundaryCases()),
                         [](const ::testing::TestParamInfo<TallyCase>& info) {
                           return ::tralindo::testing::CaseName(info.param.input, "Hz_is_class",
                                                                info.param.pitchClass);
                         });

TEST(TallyPitchClass, CountsAccumulate) {
  std::vector<int32_t> tallies(12, 0);
  for (int i = 0; i < 9; ++i) TallyPitchClass(tallies, 440.0f);
  TallyPitchClass(tallies, 392.0f);
  EXPECT_EQ(tallies[9], 9);
  EXPECT_EQ(tallies[7], 1);
  EXPECT_EQ(std::accumulate(tallies.begin(), tallies.end(), 0), 10);
}

}  // namespace
}  // namespace tralindo
