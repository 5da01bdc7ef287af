/*
 * Tests the tone queue: a fixed array of 100 slots in which tones wait, each due a delay after the
 * one before it, and from whose head a service call plays once the millisecond clock has passed
 * the head's due time. The fixture builds the tables and piano sounds the queue plays from, then
 * drives time through a fake clock. It services the queue at chosen readings and records every cue
 * the fake audio layer started, together with the reading at which it started.
 */
#include "trainer/tone_queue.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "support/fakes.h"
#include "support/param_names.h"
#include "trainer/note_tables.h"
#include "trainer/piano_bank.h"
#include "trainer/program_state.h"

namespace tralindo {
namespace {

// One started cue: the clock reading of the service call that started it, the sample index and the
// volume.
struct Played {
  int32_t time;
  int32_t sample;
  float volume;
  bool operator==(const Played&) const = default;
};

// Lets gtest print a Played when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Played& p) {
  return os << "{t " << p.time << ", sample " << p.sample << ", vol " << p.volume << "}";
}

class ToneQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AllocateStartupTables(state);
    InitNoteTables(state);
    LoadPianoSounds(state, fake.platform);
    InitToneQueue(state);
    state.voice.OctaveOffset = 0;  // sample index = note
    fake.clock.now = 1000;
    // Drops the console lines printed while setting up, so tests see only their own.
    fake.console.Clear();
  }

  // Services the queue once and records what it started.
  void ServiceAt(int32_t now) {
    fake.clock.now = now;
    // Only cues started by this call are recorded; the fake's sound numbers run one above the
    // sample index, so with offset 0 the recorded sample is the queued note.
    const size_t before = fake.audio.played.size();
    ServiceToneQueue(state, fake.platform);
    for (size_t n = before; n < fake.audio.played.size(); ++n) {
      const auto& cue = fake.audio.PlayedCue(n);
      played.push_back(Played{now, cue.sound - 1, cue.volume});
    }
  }
  // Services once a millisecond from the clock's reading for `ms` milliseconds.
  void ServiceEveryMs(int32_t ms) {
    const int32_t start = fake.clock.now;
    // ClockAdd keeps the readings consecutive when they wrap past INT32_MAX.
    for (int32_t t = 0; t < ms; ++t) ServiceAt(ClockAdd(start, t));
  }

  testing::FakePlatform fake;
  ProgramState state;
  std::vector<Played> played;
};

TEST_F(ToneQueueTest, CreateSetsTheFieldsAndInitMakesHundredFreeSlots) {
  const auto tone = SpielTonTyp::Create(7, 123, 0.25f, 19);
  EXPECT_EQ(tone->Nr, 7);
  EXPECT_EQ(tone->Zeit, 123);
  EXPECT_FLOAT_EQ(tone->Volume, 0.25f);
  EXPECT_EQ(tone->Ton, 19);
  // InitToneQueue made 100 separate slots, numbered by index, empty (time 0) and at full volume.
  ASSERT_EQ(state.ToneQueue.size(), 100u);
  for (int32_t i = 0; i < 100; ++i) {
    const auto& slot = state.ToneQueue[static_cast<size_t>(i)];
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->Nr, i);
    EXPECT_EQ(slot->Zeit, 0);
    EXPECT_EQ(slot->Volume, 1.0f);
    EXPECT_EQ(slot->Ton, 0);
    if (i > 0) {
      EXPECT_NE(slot.get(), state.ToneQueue[static_cast<size_t>(i - 1)].get());
    }
  }
}

TEST_F(ToneQueueTest, ServicingAnEmptyQueueDoesNothing) {
  ServiceEveryMs(100);
  EXPECT_TRUE(played.empty());
  EXPECT_TRUE(fake.console.lines.empty());
}

TEST_F(ToneQueueTest, EveryServiceGivesTheAudioLayerItsTurn) {
  // Empty, with a tone waiting and with the tone played: once per call each time.
  ServiceEveryMs(10);
  EXPECT_EQ(fake.audio.serviced, 10);
  QueueTone(state, fake.platform, 5, 0.8f, 5);
  ServiceEveryMs(10);
  EXPECT_EQ(fake.audio.serviced, 20);
  EXPECT_EQ(played.size(), 1u);
  // Also before the queue has been made.
  ProgramState bare;
  // A state whose queue was never made still gives the audio layer its turn.
  ServiceToneQueue(bare, fake.platform);
  EXPECT_EQ(fake.audio.serviced, 21);
}

TEST_F(ToneQueueTest, HeadPlaysOnlyOnceTheClockIsPastItsDueTime) {
  QueueTone(state, fake.platform, 5, 0.8f, 50);
  // The head holds an absolute due time: 1000 + 50.
  EXPECT_EQ(state.ToneQueue[0]->Zeit, 1050);
  // 1050 is not past 1050, so the head plays only from 1051.
  ServiceAt(1049);
  ServiceAt(1050);
  EXPECT_TRUE(played.empty());
  ServiceAt(1051);
  ServiceAt(1052);
  EXPECT_EQ(played, (std::vector<Played>{{1051, 5, 0.8f}}));
  // With nothing queued behind it, slot 0's time is 0 again.
  EXPECT_EQ(state.ToneQueue[0]->Zeit, 0);
}

TEST_F(ToneQueueTest, EachDelayCountsFromThePlayingOfItsPredecessor) {
  QueueTone(state, fake.platform, 1, 1.0f, 50);
  QueueTone(state, fake.platform, 2, 1.0f, 200);
  QueueTone(state, fake.platform, 3, 1.0f, 150);
  // Only the head is absolute; the slots behind it keep their relative delays.
  EXPECT_EQ(state.ToneQueue[1]->Zeit, 200);
  ServiceAt(1100);  // 49 ms late
  // Played at 1100, the next head falls due at 1100 + 200 = 1300 rather than 1050 + 200, so
  // lateness carries forward.
  EXPECT_EQ(state.ToneQueue[0]->Zeit, 1300);
  EXPECT_EQ(state.ToneQueue[1]->Zeit, 150);
  ServiceAt(1300);
  ServiceAt(1310);  // 9 ms late
  ServiceAt(1460);
  ServiceAt(1461);
  EXPECT_EQ(played, (std::vector<Played>{{1100, 1, 1.0f}, {1310, 2, 1.0f}, {1461, 3, 1.0f}}));
}

TEST_F(ToneQueueTest, ScaleFigurePrintsTheSlotsAndPlaysTheFigureOnTheKeyNote) {
  state.voice.KeyNote = 2;
  PlayScaleFigure(state, fake.platform);
  std::vector<std::string> expected;
  for (int call = 1; call <= 7; ++call) {
    for (int slot = 0; slot < call; ++slot) {
      // Each of the seven queue calls prints the slots up to the first free one and then fills it:
      // the head reads 1000 + 50, the others their 200 ms delay and the free slot 0.
      const int zeit = slot == call - 1 ? 0 : (slot == 0 ? 1050 : 200);
      expected.push_back(std::to_string(slot) + " " + std::to_string(zeit));
    }
  }
  EXPECT_EQ(fake.console.lines, expected);

  // Queued tones keep their notes; the octave is read when each one plays.
  state.voice.KeyNote = 7;
  state.voice.OctaveOffset = 12;
  ServiceEveryMs(2000);
  // Steps of the figure above the key note; each recorded sample is 12 + 2 + step, with the key
  // note taken at queueing and the octave at playing, each 1 ms past its due time and 201 ms
  // apart.
  const int32_t notes[7] = {0, 2, 4, 5, 7, 4, 0};
  ASSERT_EQ(played.size(), 7u);
  for (size_t k = 0; k < 7; ++k) {
    EXPECT_EQ(played[k], (Played{1051 + 201 * static_cast<int32_t>(k), 14 + notes[k], 0.5f})) << k;
  }
}

// Direction, first tone and interval of an exercise, and the sample expected for the repeated
// tone: the first tone plus the interval upward, minus it downward.
struct ReplayCase {
  int32_t direction;
  int32_t firstTone;
  int32_t interval;
  int32_t second;
};

class ReplayTest : public ToneQueueTest, public ::testing::WithParamInterface<ReplayCase> {};

TEST_P(ReplayTest, PlaysTheFirstToneThenTheOtherTwentyOneTimesFadingInSinglePrecision) {
  const ReplayCase c = GetParam();
  state.exercise.Direction = c.direction;
  state.exercise.FirstTone = c.firstTone;
  state.exercise.Interval = c.interval;
  ReplayExercise(state, fake.platform);
  ServiceEveryMs(4000);
  ASSERT_EQ(played.size(), 22u);
  // The first tone falls due 10 ms after the call and plays 1 ms later; the other tone follows 150
  // ms after each play, hence steps of 151.
  EXPECT_EQ(played[0], (Played{1011, c.firstTone, 1.0f}));
  float volume = 1.0f;
  for (size_t k = 1; k < 22; ++k) {
    // The expected volume is multiplied in float as the queue's is, so exact equality holds; 0.9
    // to the 21st power is about 0.1094.
    volume *= 0.9f;
    EXPECT_EQ(played[k], (Played{1011 + 151 * static_cast<int32_t>(k), c.second, volume})) << k;
  }
  EXPECT_EQ(played[1].volume, 0.9f);
  EXPECT_NEAR(played[21].volume, 0.1094, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Directions, ReplayTest,
                         ::testing::Values(ReplayCase{1, 4, 3, 7}, ReplayCase{0, 9, 5, 4},
                                           ReplayCase{1, 6, 0, 6}, ReplayCase{0, 6, 0, 6}),
                         [](const ::testing::TestParamInfo<ReplayCase>& info) {
                           const ReplayCase& c = info.param;
                           // Names each case from its direction, first tone and interval.
                           return ::tralindo::testing::CaseName(
                               c.direction == 1 ? "up_from" : "down_from", c.firstTone, "by",
                               c.interval);
                         });

TEST_F(ToneQueueTest, AFigureReplacesWhatIsStillQueued) {
  // Resets the exercise so no earlier values leak into this one.
  state.exercise = ExerciseState{};
  state.exercise.Direction = 1;
  state.exercise.FirstTone = 10;
  state.exercise.Interval = 2;
  ReplayExercise(state, fake.platform);
  ServiceEveryMs(200);  // the first tone and one repetition
  ASSERT_EQ(played.size(), 2u);
  PlayScaleFigure(state, fake.platform);
  // The last service of the earlier run left the clock at 1199.
  const int32_t figureStart = fake.clock.now;
  ServiceEveryMs(4000);
  // Two replay tones plus the seven figure tones: the 20 repetitions still waiting were dropped.
  ASSERT_EQ(played.size(), 9u);
  // Key note and octave offset are 0, so the figure's first step is sample 0 at half volume, 51 ms
  // after the call.
  EXPECT_EQ(played[2], (Played{figureStart + 51, 0, 0.5f}));
  EXPECT_EQ(played[8].sample, 0);
}

TEST_F(ToneQueueTest, ClearDropsTimesAndNotesButKeepsNumbersAndVolumes) {
  QueueTone(state, fake.platform, 5, 0.3f, 50);
  QueueTone(state, fake.platform, 6, 0.4f, 50);
  ClearToneQueue(state);
  for (int32_t i = 0; i < 100; ++i) {
    EXPECT_EQ(state.ToneQueue[static_cast<size_t>(i)]->Zeit, 0);
    EXPECT_EQ(state.ToneQueue[static_cast<size_t>(i)]->Ton, 0);
    EXPECT_EQ(state.ToneQueue[static_cast<size_t>(i)]->Nr, i);
  }
  // Volumes stay as they were queued.
  EXPECT_FLOAT_EQ(state.ToneQueue[0]->Volume, 0.3f);
  EXPECT_FLOAT_EQ(state.ToneQueue[1]->Volume, 0.4f);
  ServiceEveryMs(500);
  EXPECT_TRUE(played.empty());
}

TEST_F(ToneQueueTest, FigureKeepsItsTimingWhenTheClockWrapsPastInt32Max) {
  fake.clock.now = INT32_MAX - 30;
  PlayScaleFigure(state, fake.platform);
  // (INT32_MAX - 30) + 50 wraps to INT32_MIN + 19.
  EXPECT_EQ(state.ToneQueue[0]->Zeit, INT32_MIN + 19);
  ServiceEveryMs(2000);
  ASSERT_EQ(played.size(), 7u);
  for (size_t k = 0; k < 7; ++k) {
    EXPECT_EQ(played[k].time, ClockAdd(INT32_MAX - 30, 51 + 201 * static_cast<int32_t>(k))) << k;
  }
}

TEST_F(ToneQueueTest, ToneComingDueExactlyAtClockZeroStillPlays) {
  fake.clock.now = -50;
  // Queued at -50 with a 50 ms delay, the head falls due at exactly 0, the same value that marks a
  // free slot; the test only asks that it plays 1 or 2 ms later.
  QueueTone(state, fake.platform, 3, 1.0f, 50);
  QueueTone(state, fake.platform, 4, 1.0f, 200);
  ServiceEveryMs(400);
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].sample, 3);
  EXPECT_GE(played[0].time, 1);
  EXPECT_LE(played[0].time, 2);
  EXPECT_EQ(played[1].sample, 4);
}

TEST_F(ToneQueueTest, HoldsNinetyNineTonesAndDropsFurtherOnes) {
  // 101 tones with 1 ms delays, their notes wrapping at 37.
  for (int32_t k = 0; k < 101; ++k) QueueTone(state, fake.platform, k % 37, 1.0f, 1);
  EXPECT_EQ(state.ToneQueue[98]->Ton, 98 % 37);
  EXPECT_NE(state.ToneQueue[98]->Zeit, 0);
  // Slot 99 stays free, so only 99 tones fit and the last two are dropped.
  EXPECT_EQ(state.ToneQueue[99]->Zeit, 0);
  ServiceEveryMs(400);
  ASSERT_EQ(played.size(), 99u);
  EXPECT_EQ(played[98].sample, 98 % 37);
  EXPECT_EQ(state.ToneQueue[0]->Zeit, 0);
}

}  // namespace
}  // namespace tralindo
