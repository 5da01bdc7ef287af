#include "platform/device_watch.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace tralindo {
namespace {

// A step of a script: at `now`, what the owner asks and what it must hear.
struct Step {
  int32_t now;
  enum { kCheck, kLost, kRetry, kRestored } action;
  bool expected = false;  // the answer of CheckDue / RetryDue, or IsLost after the step
};

struct WatchCase {
  std::string name;
  int32_t start;
  std::vector<Step> steps;
};

// Test listings show a case by its name.
void PrintTo(const WatchCase& c, std::ostream* os) { *os << c.name; }

class DeviceWatchTest : public ::testing::TestWithParam<WatchCase> {};

TEST_P(DeviceWatchTest, ChecksAndRetriesAreSpacedOut) {
  const WatchCase& c = GetParam();
  DeviceWatch watch;
  watch.Restored(c.start);
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    SCOPED_TRACE("step " + std::to_string(i) + " at " + std::to_string(step.now));
    switch (step.action) {
      case Step::kCheck:
        EXPECT_EQ(watch.CheckDue(step.now), step.expected);
        break;
      case Step::kRetry:
        EXPECT_EQ(watch.RetryDue(step.now), step.expected);
        break;
      case Step::kLost:
        watch.Lost(step.now);
        EXPECT_EQ(watch.IsLost(), step.expected);
        break;
      case Step::kRestored:
        watch.Restored(step.now);
        EXPECT_EQ(watch.IsLost(), step.expected);
        break;
    }
  }
}

constexpr int32_t kCheck = DeviceWatch::kCheckEveryMs;
constexpr int32_t kRetry = DeviceWatch::kRetryEveryMs;

INSTANTIATE_TEST_SUITE_P(
    Scripts, DeviceWatchTest,
    ::testing::Values(
        // Frames come every 16 ms; a look is due only every half second.
        WatchCase{"LooksAtMostEveryHalfSecond",
                  1000,
                  {{1016, Step::kCheck, false},
                   {1000 + kCheck - 1, Step::kCheck, false},
                   {1000 + kCheck, Step::kCheck, true},
                   {1000 + kCheck + 16, Step::kCheck, false},
                   {1000 + 2 * kCheck + 200, Step::kCheck, true},
                   {1000 + 2 * kCheck + 201, Step::kCheck, false}}},
        // Nothing is retried while the device works.
        WatchCase{"NoRetryWhileConnected",
                  0,
                  {{5000, Step::kRetry, false}, {900000, Step::kRetry, false}}},
        // The first attempt at once, the next ones a second apart, none
        // once the device is back.
        WatchCase{"RetriesAtOnceThenEverySecondUntilRestored",
                  0,
                  {{2000, Step::kLost, true},
                   {2000, Step::kRetry, true},
                   {2016, Step::kRetry, false},
                   {2000 + kRetry - 1, Step::kRetry, false},
                   {2000 + kRetry, Step::kRetry, true},
                   {2000 + 2 * kRetry + 300, Step::kRetry, true},
                   {2000 + 2 * kRetry + 301, Step::kRetry, false},
                   {4000, Step::kRestored, false},
                   {9000, Step::kRetry, false},
                   {4016, Step::kCheck, false},
                   {4000 + kCheck, Step::kCheck, true}}},
        // Readings across the wrap of the 32-bit clock.
        WatchCase{"SpacingHoldsAcrossTheClockWrap",
                  INT32_MAX - 100,
                  {{INT32_MAX, Step::kCheck, false},
                   {ClockAdd(INT32_MAX, kCheck - 100), Step::kCheck, true},
                   {ClockAdd(INT32_MAX, kCheck - 99), Step::kLost, true},
                   {ClockAdd(INT32_MAX, kCheck - 99), Step::kRetry, true},
                   {ClockAdd(INT32_MAX, kCheck), Step::kRetry, false},
                   {ClockAdd(INT32_MAX, kCheck - 99 + kRetry), Step::kRetry, true}}}),
    [](const ::testing::TestParamInfo<WatchCase>& info) { return info.param.name; });

TEST(DeviceWatchFreshTest, TheFirstLookIsDueAtOnce) {
  DeviceWatch watch;
  EXPECT_FALSE(watch.IsLost());
  EXPECT_TRUE(watch.CheckDue(-5));
  EXPECT_FALSE(watch.CheckDue(-4));
  EXPECT_FALSE(watch.RetryDue(0));
}

}  // namespace
}  // namespace tralindo
