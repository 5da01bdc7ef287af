#include "platform/vorbis_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/source_files.h"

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
      {"the first 60 bytes of a stream",
       std::vector<uint8_t>(fixture.begin(), fixture.begin() + 60)},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(DecodeOggVorbis(c.bytes).has_value()) << c.name;
  }
}

// The CRC of an Ogg page: polynomial 0x04C11DB7, no reflection, start 0.
uint32_t OggCrc(const uint8_t* data, size_t size) {
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    crc ^= static_cast<uint32_t>(data[i]) << 24;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

// The stream with the granule position of its last page set to the given
// value and that page's CRC made right again, so only the declared length is off.
std::vector<uint8_t> WithLastGranule(std::vector<uint8_t> bytes, uint64_t granule) {
  size_t last = 0;
  for (size_t page = 0; page + 27 <= bytes.size();) {
    EXPECT_EQ(std::string(bytes.begin() + static_cast<long>(page),
                          bytes.begin() + static_cast<long>(page) + 4),
              "OggS");
    const size_t segments = bytes[page + 26];
    size_t body = 0;
    for (size_t k = 0; k < segments; ++k) body += bytes[page + 27 + k];
    last = page;
    page += 27 + segments + body;
  }
  const size_t segments = bytes[last + 26];
  size_t length = 27 + segments;
  for (size_t k = 0; k < segments; ++k) length += bytes[last + 27 + k];
  for (int k = 0; k < 8; ++k) bytes[last + 6 + k] = static_cast<uint8_t>(granule >> (8 * k));
  for (int k = 0; k < 4; ++k) bytes[last + 22 + k] = 0;
  const uint32_t crc = OggCrc(bytes.data() + last, length);
  for (int k = 0; k < 4; ++k) bytes[last + 22 + k] = static_cast<uint8_t>(crc >> (8 * k));
  return bytes;
}

// A piano sample of the archive: several audio pages, 33,075 frames.
constexpr int64_t kPianoFrames = 33075;

std::vector<uint8_t> ReadPiano() { return testing::ReadSourceFile("assets/Piano36.ogg"); }

TEST(VorbisDecoderTest, ALengthTheDataCannotHoldGivesNothing) {
  const std::vector<uint8_t> piano = ReadPiano();
  ASSERT_GT(piano.size(), 10000u);
  // The unchanged granule round-trips, so the page surgery itself is sound.
  const auto same = DecodeOggVorbis(WithLastGranule(piano, kPianoFrames));
  ASSERT_TRUE(same.has_value());
  EXPECT_EQ(same->Frames(), kPianoFrames);
  for (const uint64_t granule : {uint64_t{1} << 62, uint64_t{1} << 40, uint64_t{1} << 32}) {
    EXPECT_FALSE(DecodeOggVorbis(WithLastGranule(piano, granule)).has_value())
        << "granule " << granule;
  }
}

TEST(VorbisDecoderTest, APlausibleButWrongLengthGivesTheSamplesThatAreThere) {
  // The last page claims 5,000 frames more than its packets hold: the sound
  // holds what the packets decode to (the last one no longer cut short).
  const auto sound = DecodeOggVorbis(WithLastGranule(ReadPiano(), kPianoFrames + 5000));
  ASSERT_TRUE(sound.has_value());
  EXPECT_EQ(sound->channels, 2);
  EXPECT_GE(sound->Frames(), kPianoFrames);
  EXPECT_LT(sound->Frames(), kPianoFrames + 5000);
}

}  // namespace
}  // namespace tralindo
