#include "platform/output_rest.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace tralindo {
namespace {

constexpr int32_t kTail = OutputRest::kTailMs;

// A step: at `now` a sound of `length` ms starts (length >= 0; `wake` is
// what SoundStarts must answer), or (length < 0) the owner asks whether a
// rest is due and, when it is, rests (or, with `stillSounding`, finds a sound
// still playing).
struct Step {
  int32_t now;
  int32_t length;
  bool expected;  // wake for a sound; RestDue for a question
  bool stillSounding = false;
};

struct RestCase {
  std::string name;
  int32_t start;
  std::vector<Step> steps;
};

// Test listings show a case by its name.
void PrintTo(const RestCase& c, std::ostream* os) { *os << c.name; }

class OutputRestTest : public ::testing::TestWithParam<RestCase> {};

TEST_P(OutputRestTest, RestsOnlyWhenEverySoundHasEnded) {
  const RestCase& c = GetParam();
  OutputRest rest;
  rest.DeviceStarted(c.start);
  EXPECT_FALSE(rest.Resting());
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    SCOPED_TRACE("step " + std::to_string(i) + " at " + std::to_string(step.now));
    if (step.length >= 0) {
      EXPECT_EQ(rest.SoundStarts(step.now, step.length), step.expected);
      EXPECT_FALSE(rest.Resting());
      continue;
    }
    const bool due = rest.RestDue(step.now);
    EXPECT_EQ(due, step.expected);
    if (!due) continue;
    if (step.stillSounding) {
      rest.StillSounding(step.now);
      EXPECT_FALSE(rest.Resting());
    } else {
      rest.Rested();
      EXPECT_TRUE(rest.Resting());
    }
  }
}

constexpr int32_t kAsk = -1;

INSTANTIATE_TEST_SUITE_P(
    Scripts, OutputRestTest,
    ::testing::Values(
        // A device that has just started rests at once when nothing sounds.
        RestCase{"AFreshSilentDeviceRestsAtOnce", 1000, {{1000, kAsk, true}, {1016, kAsk, false}}},
        // A sound of 1.5 s keeps the device awake for its length and the tail.
        RestCase{"AwakeForTheSoundAndItsTail",
                 0,
                 {{100, 1500, false},
                  {200, kAsk, false},
                  {100 + 1500 + kTail - 1, kAsk, false},
                  {100 + 1500 + kTail, kAsk, true}}},
        // A sound on a resting device wakes it; the rest comes after it again.
        RestCase{"ASoundWakesTheRestingDevice",
                 0,
                 {{0, kAsk, true},
                  {5000, 300, true},
                  {5000 + 300 + kTail - 1, kAsk, false},
                  {5000 + 300 + kTail, kAsk, true},
                  {9000, 100, true}}},
        // Of overlapping sounds, the one that ends last decides, whichever
        // order they started in; a second sound on an awake device wakes nothing.
        RestCase{"TheLastEndingSoundDecides",
                 0,
                 {{0, 2000, false},
                  {500, 100, false},
                  {600 + kTail, kAsk, false},
                  {2000 + kTail - 1, kAsk, false},
                  {2000 + kTail, kAsk, true}}},
        // A sound found still playing (slowed down after its start) puts the
        // rest off; the next look comes a little later.
        RestCase{"ASoundStillPlayingPutsTheRestOff",
                 0,
                 {{0, 1000, false},
                  {1000 + kTail, kAsk, true, true},
                  {1000 + kTail + OutputRest::kLookAgainMs - 1, kAsk, false},
                  {1000 + kTail + OutputRest::kLookAgainMs, kAsk, true}}},
        // Across the wrap of the 32-bit clock.
        RestCase{"TimesHoldAcrossTheClockWrap",
                 INT32_MAX - 1000,
                 {{INT32_MAX - 500, 1000, false},
                  {ClockAdd(INT32_MAX, 400), kAsk, false},
                  {ClockAdd(INT32_MAX, 500 + kTail), kAsk, true}}}),
    [](const ::testing::TestParamInfo<RestCase>& info) { return info.param.name; });

TEST(OutputRestLengthTest, ANegativeLengthCountsAsNone) {
  OutputRest rest;
  rest.DeviceStarted(0);
  EXPECT_FALSE(rest.SoundStarts(10, -5000));
  EXPECT_FALSE(rest.RestDue(10 + kTail - 1));
  EXPECT_TRUE(rest.RestDue(10 + kTail));
}

}  // namespace
}  // namespace tralindo
