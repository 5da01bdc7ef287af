/*
 * Exercises the piano sample bank against a fake platform that records loaded URLs, channel cues
 * and plays. LoadPianoSounds reads 37 samples from the data path, cues each on a paused channel,
 * and resets the lesson and voice range. PrefetchPianoSounds must name the same files beforehand
 * without loading them. PlayPianoTone maps a note plus the current octave offset onto a sample. It
 * folds indexes above 36 down by octaves while raising the rate, and it starts a fresh channel for
 * each tone.
 */
#include "trainer/piano_bank.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fakes.h"
#include "support/param_names.h"
#include "trainer/note_tables.h"
#include "trainer/program_state.h"

namespace tralindo {
namespace {

class PianoBankTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AllocateStartupTables(state);
    InitNoteTables(state);
    // Every expected URL is this prefix followed directly by the sample name.
    state.resources.DataPath = u"ZIP::Incbin::RB5.ZIP//";
  }
  void Load() {
    LoadPianoSounds(state, fake.platform);
    // This count lets the play tests tell the cues made by PlayPianoTone from the 37 made while
    // loading.
    cuesAfterLoad = fake.audio.cues.size();
  }
  testing::FakePlatform fake;
  ProgramState state;
  size_t cuesAfterLoad = 0;
};

TEST_F(PianoBankTest, LoadsThirtySevenSamplesOnPausedChannelsAtLowVolume) {
  Load();
  ASSERT_EQ(fake.audio.loadedUrls.size(), 37u);
  ASSERT_EQ(fake.audio.cues.size(), 37u);
  for (int i = 0; i < 37; ++i) {
    const auto slot = static_cast<size_t>(i);
    EXPECT_EQ(fake.audio.loadedUrls[slot],
              "ZIP::Incbin::RB5.ZIP//piano" + std::to_string(i) + ".ogg");
    const SoundRef sound = state.audio.PianoSounds[slot];
    const ChannelRef channel = state.audio.PianoChannels[slot];
    // Sample i is expected to get sound reference i + 1. Channel references also count from 1, so
    // channel c sits at cue c - 1.
    EXPECT_EQ(sound, static_cast<SoundRef>(i + 1));
    const auto& cue = fake.audio.cues.at(static_cast<size_t>(channel - 1));
    EXPECT_EQ(cue.sound, sound);
    EXPECT_FLOAT_EQ(cue.volume, 0.1f);
    EXPECT_FALSE(cue.playing);
  }
  EXPECT_TRUE(fake.audio.played.empty());
  // Slots 37 to 39 exist in both arrays but stay 0.
  for (size_t slot = 37; slot < 40; ++slot) {
    EXPECT_EQ(state.audio.PianoSounds[slot], 0);
    EXPECT_EQ(state.audio.PianoChannels[slot], 0);
  }
}

// The prefetch names exactly the samples that loading takes afterwards, in
// the same order, from the data path current at the time.
TEST_F(PianoBankTest, PrefetchNamesTheSamplesThatLoadingTakes) {
  PrefetchPianoSounds(state, fake.audio);
  EXPECT_TRUE(fake.audio.loadedUrls.empty());
  // The value {0} means the prefetch ran once, before any load.
  ASSERT_EQ(fake.audio.loadsBeforePrefetch, std::vector<size_t>{0});
  Load();
  EXPECT_EQ(fake.audio.prefetchedUrls, fake.audio.loadedUrls);
  ASSERT_EQ(fake.audio.prefetchedUrls.size(), 37u);
  EXPECT_EQ(fake.audio.prefetchedUrls.back(), "ZIP::Incbin::RB5.ZIP//piano36.ogg");
}

TEST_F(PianoBankTest, LoadingSetsTheStartingLessonAndVoiceRange) {
  state.lesson.MaxInterval = 12;
  state.lesson.ToneCount = 6;
  state.voice.KeyNote = 5;
  state.voice.OctaveOffset = 0;
  state.voice.RangeSliderX = 5;
  Load();
  // Every field set above is replaced by its starting value, whatever it held before.
  EXPECT_EQ(state.lesson.MaxInterval, 0);
  EXPECT_EQ(state.lesson.ToneCount, 2);
  EXPECT_EQ(state.voice.KeyNote, 0);
  EXPECT_EQ(state.voice.OctaveOffset, 12);
  EXPECT_EQ(state.voice.RangeSliderX, 192);
  // The reset ran with the new values: three primes at -1.
  EXPECT_EQ(state.lesson.LessonTotal, 9);
  EXPECT_EQ(state.lesson.LessonRemaining, 9);
  EXPECT_EQ(state.lesson.LessonMatrix[2][0], -1);
  EXPECT_EQ(state.lesson.LessonMatrix[3][0], 9);
  EXPECT_EQ(state.lesson.LessonMatrix[0][1], 9);
}

struct ToneCase {
  int32_t octaveOffset;
  int32_t note;
  int32_t sample;  // sample index heard, -1 for none
  float rate;
};

class PianoToneTest : public PianoBankTest, public ::testing::WithParamInterface<ToneCase> {};

// The expected sample is note + octaveOffset, lowered by 12 with the rate doubled until it is at
// most 36. A negative sum plays nothing and makes no channel.
TEST_P(PianoToneTest, PlaysTheSampleOfNotePlusOffsetOnANewChannel) {
  const ToneCase c = GetParam();
  Load();
  state.voice.OctaveOffset = c.octaveOffset;
  PlayPianoTone(state, fake.audio, c.note, 0.75f);
  if (c.sample < 0) {
    EXPECT_TRUE(fake.audio.played.empty());
    EXPECT_EQ(fake.audio.cues.size(), cuesAfterLoad);
    return;
  }
  ASSERT_EQ(fake.audio.played.size(), 1u);
  ASSERT_EQ(fake.audio.cues.size(), cuesAfterLoad + 1);
  const auto& cue = fake.audio.PlayedCue(0);
  EXPECT_EQ(cue.sound, state.audio.PianoSounds[static_cast<size_t>(c.sample)]);
  EXPECT_EQ(fake.audio.played[0], static_cast<ChannelRef>(cuesAfterLoad + 1));
  EXPECT_FLOAT_EQ(cue.volume, 0.75f);
  // Example {24, 25}: the sum 49 exceeds 36, and so does 37, but 25 does not, so sample 25 plays
  // at rate 2 x 2 = 4.
  EXPECT_FLOAT_EQ(cue.rate, c.rate);
  // The sample's channel slot is replaced by the newest channel playing it.
  EXPECT_EQ(state.audio.PianoChannels[static_cast<size_t>(c.sample)], fake.audio.played[0]);
}

// Tones above the bank sound an octave higher than the sample they use, so
// their pitch class and octave stay right; nothing below 0 or above 36 is read.
INSTANTIATE_TEST_SUITE_P(Indexes, PianoToneTest,
                         ::testing::Values(ToneCase{0, 0, 0, 1.0f}, ToneCase{12, 0, 12, 1.0f},
                                           ToneCase{24, 12, 36, 1.0f}, ToneCase{12, 24, 36, 1.0f},
                                           ToneCase{12, 25, 25, 2.0f}, ToneCase{24, 14, 26, 2.0f},
                                           ToneCase{24, 23, 35, 2.0f}, ToneCase{24, 25, 25, 4.0f},
                                           ToneCase{0, -1, -1, 1.0f}, ToneCase{0, -13, -1, 1.0f}),
                         [](const ::testing::TestParamInfo<ToneCase>& info) {
                           const ToneCase& c = info.param;
                           return ::tralindo::testing::CaseName("octave", c.octaveOffset, "note",
                                                                c.note);
                         });

TEST_F(PianoBankTest, SameNoteTwiceSoundsTwiceWithoutStoppingTheFirst) {
  Load();
  PlayPianoTone(state, fake.audio, 4, 1.0f);
  PlayPianoTone(state, fake.audio, 4, 0.5f);
  ASSERT_EQ(fake.audio.played.size(), 2u);
  EXPECT_NE(fake.audio.played[0], fake.audio.played[1]);
  EXPECT_EQ(fake.audio.PlayedCue(0).sound, fake.audio.PlayedCue(1).sound);
  // The first channel is neither stopped nor reused: its cue is still playing at volume 1 after
  // the second one starts.
  EXPECT_TRUE(fake.audio.PlayedCue(0).playing);
  EXPECT_FLOAT_EQ(fake.audio.PlayedCue(0).volume, 1.0f);
  EXPECT_FLOAT_EQ(fake.audio.PlayedCue(1).volume, 0.5f);
  // After Load the offset is 12, so note 4 uses sample 16, and that slot keeps the later channel.
  EXPECT_EQ(state.audio.PianoChannels[16], fake.audio.played[1]);
}

TEST_F(PianoBankTest, OctaveOffsetIsReadWhenTheToneIsPlayed) {
  Load();
  PlayPianoTone(state, fake.audio, 3, 1.0f);
  state.voice.OctaveOffset = 0;
  PlayPianoTone(state, fake.audio, 3, 1.0f);
  ASSERT_EQ(fake.audio.played.size(), 2u);
  // Offset 12 at the first play gives sample 15; offset 0 at the second play gives sample 3.
  EXPECT_EQ(fake.audio.PlayedCue(0).sound, state.audio.PianoSounds[15]);
  EXPECT_EQ(fake.audio.PlayedCue(1).sound, state.audio.PianoSounds[3]);
}

}  // namespace
}  // namespace tralindo
