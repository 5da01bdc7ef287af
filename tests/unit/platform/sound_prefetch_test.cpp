#include "platform/sound_prefetch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace tralindo {
namespace {

std::string SourceDir() {
  const char* root = std::getenv("TRALINDO_SOURCE_DIR");
  return root != nullptr ? root : ".";
}

Text OggUrl() { return FromUtf8(SourceDir() + "/tests/fixtures/audio/sine_440_660_stereo.ogg"); }
Text MissingUrl() { return FromUtf8(SourceDir() + "/tests/fixtures/audio/no-such-sound.ogg"); }
// A file that opens but is no Ogg Vorbis.
Text NotOggUrl() { return FromUtf8(SourceDir() + "/tests/fixtures/audio/make_sine_fixture.sh"); }

struct WorkerCase {
  const char* name;
  size_t workers;
};

// Printed by its name, so that the test list shows no bytes.
void PrintTo(const WorkerCase& c, std::ostream* os) { *os << c.name; }

class SoundPrefetchTest : public ::testing::TestWithParam<WorkerCase> {};

// Whatever the number of workers, every URL gets what reading and decoding
// it on the spot would give.
TEST_P(SoundPrefetchTest, EveryUrlGetsWhatReadingAndDecodingItGives) {
  StreamLayer streams;
  const auto oggBytes = streams.ReadAllBytes(OggUrl());
  ASSERT_TRUE(oggBytes.has_value());
  const auto expected = DecodeOggVorbis(*oggBytes);
  ASSERT_TRUE(expected.has_value());
  const auto notOgg = streams.ReadAllBytes(NotOggUrl());
  ASSERT_TRUE(notOgg.has_value());

  // The same URL many times keeps every worker busy; each is handed over
  // once.
  std::vector<Text> urls(12, OggUrl());
  urls.push_back(MissingUrl());
  urls.push_back(NotOggUrl());

  SoundPrefetch prefetch;
  prefetch.Start(streams, urls, GetParam().workers);
  // Taken in another order than started.
  auto notOggResult = prefetch.Take(NotOggUrl());
  ASSERT_TRUE(notOggResult.has_value());
  EXPECT_EQ(notOggResult->bytes, *notOgg);
  EXPECT_FALSE(notOggResult->sound.has_value());

  auto missing = prefetch.Take(MissingUrl());
  ASSERT_TRUE(missing.has_value());
  EXPECT_TRUE(missing->bytes.empty());
  EXPECT_FALSE(missing->sound.has_value());

  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    auto sound = prefetch.Take(OggUrl());
    ASSERT_TRUE(sound.has_value());
    EXPECT_EQ(sound->bytes, *oggBytes);
    ASSERT_TRUE(sound->sound.has_value());
    EXPECT_EQ(sound->sound->channels, expected->channels);
    EXPECT_EQ(sound->sound->rate, expected->rate);
    EXPECT_EQ(sound->sound->samples, expected->samples);
  }
  EXPECT_FALSE(prefetch.Take(OggUrl()).has_value());
}

// A URL is handed over once; one that was never started gets nothing.
TEST_P(SoundPrefetchTest, AUrlIsHandedOverOnceAndOthersGetNothing) {
  StreamLayer streams;
  SoundPrefetch prefetch;
  prefetch.Start(streams, {OggUrl(), MissingUrl()}, GetParam().workers);
  EXPECT_FALSE(prefetch.Take(NotOggUrl()).has_value());
  const auto first = prefetch.Take(OggUrl());
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(first->sound.has_value());
  EXPECT_FALSE(prefetch.Take(OggUrl()).has_value());
  // A new start while a URL still waits adds nothing.
  prefetch.Start(streams, {NotOggUrl()}, GetParam().workers);
  EXPECT_FALSE(prefetch.Take(NotOggUrl()).has_value());
  EXPECT_TRUE(prefetch.Take(MissingUrl()).has_value());
  // Once everything is taken, a new start works ahead again.
  prefetch.Start(streams, {NotOggUrl()}, GetParam().workers);
  EXPECT_TRUE(prefetch.Take(NotOggUrl()).has_value());
}

// Workers that are never taken from are joined when the prefetch goes.
TEST_P(SoundPrefetchTest, UntakenWorkIsJoinedAtTheEnd) {
  StreamLayer streams;
  {
    SoundPrefetch prefetch;
    prefetch.Start(streams, {OggUrl(), OggUrl(), NotOggUrl()}, GetParam().workers);
  }
  SoundPrefetch empty;
  empty.Start(streams, {}, GetParam().workers);
  EXPECT_FALSE(empty.Take(OggUrl()).has_value());
}

INSTANTIATE_TEST_SUITE_P(Workers, SoundPrefetchTest,
                         ::testing::Values(WorkerCase{"OneWorker", 1}, WorkerCase{"FourWorkers", 4},
                                           WorkerCase{"MoreWorkersThanUrls", 64},
                                           WorkerCase{"ZeroMeansOne", 0}),
                         [](const ::testing::TestParamInfo<WorkerCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(SoundPrefetchProcessorsTest, UsableProcessorsStayWithinOneAndTheLimit) {
  EXPECT_EQ(SoundPrefetch::UsableProcessors(1), 1u);
  EXPECT_EQ(SoundPrefetch::UsableProcessors(0), 1u);
  const size_t many = SoundPrefetch::UsableProcessors(1024);
  EXPECT_GE(many, 1u);
  EXPECT_LE(SoundPrefetch::UsableProcessors(2), 2u);
  EXPECT_EQ(SoundPrefetch::UsableProcessors(many), many);
}

}  // namespace
}  // namespace tralindo
