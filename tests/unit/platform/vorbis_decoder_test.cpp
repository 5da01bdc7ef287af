#include "platform/vorbis_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace tralindo {
namespace {

// The fixture made by tests/fixtures/audio/make_sine_fixture.sh: 0.5 s at
// 22,050 Hz, 440 Hz on the left channel, 660 Hz on the right, half amplitude.
constexpr int32_t kFixtureRate = 22050;
constexpr int64_t kFixtureFrames = 11025;

std::vector<uint8_t> ReadFixture() {
  const char* root = std::getenv("TRALINDO_SOURCE_DIR");
  const std::string path =
      std::string(root != nullptr ? root : ".") + "/tests/fixtures/audio/sine_440_660_stereo.ogg";
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "fixture missing: " << path;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Upward zero crossings of one channel (with a little hysteresis against
// coding noise) and its largest magnitude.
struct ChannelFigures {
  int crossings = 0;
  int peak = 0;
};

ChannelFigures Measure(const DecodedSound& sound, int channel) {
  ChannelFigures figures;
  bool below = false;
  for (int64_t frame = 0; frame < sound.Frames(); ++frame) {
    const int v = sound.samples[static_cast<size_t>(frame * sound.channels + channel)];
    figures.peak = std::max(figures.peak, std::abs(v));
    if (v < -1000) below = true;
    if (below && v > 1000) {
      ++figures.crossings;
      below = false;
    }
  }
  return figures;
}

TEST(VorbisDecoderTest, DecodesTheWholeStreamWithItsLayout) {
  const auto sound = DecodeOggVorbis(ReadFixture());
  ASSERT_TRUE(sound.has_value());
  EXPECT_EQ(sound->channels, 2);
  EXPECT_EQ(sound->rate, kFixtureRate);
  EXPECT_EQ(sound->Frames(), kFixtureFrames);
  EXPECT_EQ(sound->samples.size(), static_cast<size_t>(kFixtureFrames * 2));
}

TEST(VorbisDecoderTest, ChannelsAreInterleavedLeftFirstWithTheirFrequencies) {
  const auto sound = DecodeOggVorbis(ReadFixture());
  ASSERT_TRUE(sound.has_value());
  const double seconds = static_cast<double>(sound->Frames()) / sound->rate;
  struct Case {
    int channel;
    double hertz;
  };
  for (const Case c : {Case{0, 440.0}, Case{1, 660.0}}) {
    const ChannelFigures figures = Measure(*sound, c.channel);
    EXPECT_NEAR(figures.crossings / seconds, c.hertz, 4.0) << "channel " << c.channel;
    // Half of full scale, as encoded; a wrong byte order or sign would break this.
    EXPECT_GT(figures.peak, 14000) << "channel " << c.channel;
    EXPECT_LT(figures.peak, 19000) << "channel " << c.channel;
  }
}

TEST(VorbisDecoderTest, BytesThatAreNoOggVorbisGiveNothing) {
  const std::vector<uint8_t> fixture = ReadFixture();
  ASSERT_GT(fixture.size(), 200u);
  std::vector<uint8_t> noise(4096);
  uint32_t x = 12345;
  for (auto& b : noise) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 24);
  }
  std::vector<uint8_t> oggHeaderThenNoise = noise;
  oggHeaderThenNoise[0] = 'O';
  oggHeaderThenNoise[1] = 'g';
  oggHeaderThenNoise[2] = 'g';
  oggHeaderThenNoise[3] = 'S';
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"noise", noise},
      {"Ogg capture pattern, then noise", oggHeaderThenNoise},
      {"the first 60 bytes of a stream", std::vector<uint8_t>(fixture.begin(), fixture.begin() + 60)},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(DecodeOggVorbis(c.bytes).has_value()) << c.name;
  }
}

}  // namespace
}  // namespace tralindo
