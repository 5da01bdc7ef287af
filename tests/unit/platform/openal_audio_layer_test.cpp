#include "platform/openal_audio_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include "platform/embedded_archive.h"
#include "platform/posix_services.h"

namespace tralindo {
namespace {

// A sine of the given length, 16-bit, one or two channels.
DecodedSound Tone(int32_t frames, int32_t channels = 1, int32_t rate = 22050) {
  DecodedSound sound;
  sound.channels = channels;
  sound.rate = rate;
  for (int32_t i = 0; i < frames; ++i) {
    const auto v = static_cast<int16_t>(8000.0 * std::sin(2.0 * 3.14159265 * 440.0 * i / rate));
    for (int32_t c = 0; c < channels; ++c) sound.samples.push_back(v);
  }
  return sound;
}

std::string FixturePath() {
  const char* root = std::getenv("TRALINDO_SOURCE_DIR");
  return std::string(root != nullptr ? root : ".") +
         "/tests/fixtures/audio/sine_440_660_stereo.ogg";
}

// Real OpenAL Soft on its null backend, which mixes in real time without a
// sound card. The backend must be chosen before the library opens a device.
class OpenAlAudioLayerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::setenv("ALSOFT_DRIVERS", "null", 1); }

  void SetUp() override {
    if (!library.OpenALLibraryLoaded()) {
      GTEST_SKIP() << "libopenal.so.1 not loadable: " << library.LoadError();
    }
    ALCdevice* probe = al().alcOpenDevice(nullptr);
    if (probe == nullptr) GTEST_SKIP() << "OpenAL Soft's null backend gave no playback device";
    al().alcCloseDevice(probe);
  }

  const OpenAlFunctions& al() const { return library.Functions(); }
  ALint SourceInt(uint32_t source, ALenum what) const {
    ALint value = -1;
    al().alGetSourcei(source, what, &value);
    return value;
  }
  float SourceFloat(uint32_t source, ALenum what) const {
    ALfloat value = -1.0f;
    al().alGetSourcef(source, what, &value);
    return value;
  }
  ALint BufferInt(uint32_t buffer, ALenum what) const {
    ALint value = -1;
    al().alGetBufferi(buffer, what, &value);
    return value;
  }
  // Waits (at most 3 s) until the source has played to its end.
  bool PlaysToItsEnd(uint32_t source) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < deadline) {
      if (SourceInt(source, AL_SOURCE_STATE) == AL_STOPPED) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // The device drivers registered besides "Null" and "OpenAL Default".
  std::vector<Text> DeviceDrivers() {
    std::vector<Text> names = layer.ListAudioDriverNames();
    std::vector<Text> devices;
    for (const Text& name : names) {
      if (name != u"Null" && name != u"OpenAL Default") devices.push_back(name);
    }
    return devices;
  }

  OpenAlLibrary library;
  StreamLayer streams;
  MonotonicClock clock;
  OpenAlAudioLayer layer{library, streams, clock};
};

TEST_F(OpenAlAudioLayerTest, DriversAreListedNewestFirstWithNullLast) {
  EXPECT_EQ(layer.ListAudioDriverNames(), std::vector<Text>{u"Null"});

  // The expected list, from the library's own enumeration: devices in the
  // order enumerated, then the default device, then listed the other way round.
  const char* list = al().alcGetString(nullptr, ALC_ALL_DEVICES_SPECIFIER);
  std::vector<Text> expected{u"Null"};
  for (const char* p = list; p != nullptr && *p != '\0'; p += std::string(p).size() + 1) {
    expected.push_back(u"OpenAL " + FromUtf8(p));
  }
  expected.push_back(u"OpenAL Default");
  std::reverse(expected.begin(), expected.end());

  const int32_t added = layer.EnableOpenALDrivers();
  EXPECT_EQ(added, static_cast<int32_t>(expected.size()) - 1);
  EXPECT_EQ(layer.ListAudioDriverNames(), expected);
  EXPECT_EQ(layer.ListAudioDriverNames().front(), u"OpenAL Default");
  EXPECT_EQ(layer.ListAudioDriverNames().back(), u"Null");

  // Enabling again registers nothing twice.
  EXPECT_EQ(layer.EnableOpenALDrivers(), 0);
  EXPECT_EQ(layer.ListAudioDriverNames(), expected);
}

TEST_F(OpenAlAudioLayerTest, DriversAreSelectedByNameWithoutRegardToCase) {
  layer.EnableOpenALDrivers();
  const std::vector<Text> devices = DeviceDrivers();
  ASSERT_FALSE(devices.empty()) << "the null backend enumerates no output device";
  const SoundRef sound = layer.AddDecodedSound(Tone(2205));
  ASSERT_NE(sound, 0);

  const struct {
    Text asked;
    int32_t result;
    Text running;
  } cases[] = {
      {u"openal default", 1, u"OpenAL Default"},
      {UpperCaseString(devices.front()), 1, devices.front()},
      {u"nULL", 1, u"Null"},
      {u"OPENAL DEFAULT", 1, u"OpenAL Default"},
      {u"OpenAL Nowhere", 0, u"Null"},
      {u"OpenAL Default ", 0, u"Null"},
      {u"", 0, u"Null"},
      {u"OpenAL Default", 1, u"OpenAL Default"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.asked));
    EXPECT_EQ(layer.SelectAudioDriver(c.asked), c.result);
    EXPECT_EQ(layer.CurrentDriverName(), c.running);
    // An OpenAL driver gives channels a source; "Null" and a failed switch give silent channels.
    const ChannelRef channel = layer.CueSoundOnChannel(sound, 0);
    EXPECT_NE(channel, 0);
    EXPECT_EQ(layer.SourceOfChannel(channel) != 0, c.running != u"Null");
  }
}

TEST_F(OpenAlAudioLayerTest, TheFirstSoundStartsTheDefaultDriver) {
  layer.EnableOpenALDrivers();
  EXPECT_TRUE(layer.CurrentDriverName().empty());
  const SoundRef sound = layer.AddDecodedSound(Tone(2205));
  ASSERT_NE(sound, 0);
  EXPECT_EQ(layer.CurrentDriverName(), u"OpenAL Default");
  EXPECT_NE(layer.BufferOfSound(sound), 0u);
}

TEST_F(OpenAlAudioLayerTest, SoundsLoadFromStreamsAndBadDataGivesNoSound) {
  const SoundRef sound = layer.LoadSoundFromUrl(FromUtf8(FixturePath()), 0);
  ASSERT_NE(sound, 0);
  const uint32_t buffer = layer.BufferOfSound(sound);
  ASSERT_NE(buffer, 0u);
  EXPECT_EQ(BufferInt(buffer, AL_FREQUENCY), 22050);
  EXPECT_EQ(BufferInt(buffer, AL_CHANNELS), 2);
  EXPECT_EQ(BufferInt(buffer, AL_SIZE), 11025 * 2 * 2);

  EXPECT_EQ(layer.LoadSoundFromUrl(FromUtf8(FixturePath() + ".missing"), 0), 0);
  EXPECT_EQ(layer.LoadSoundFromBytes({'n', 'o', ' ', 'o', 'g', 'g'}), 0);
  DecodedSound threeChannels = Tone(100, 3);
  EXPECT_EQ(layer.AddDecodedSound(threeChannels), 0);
  // A refused sound takes no number: the next one follows the first.
  EXPECT_EQ(layer.AddDecodedSound(Tone(100)), sound + 1);
}

TEST_F(OpenAlAudioLayerTest, ASoundLoadedOnceSoundsOnEveryDriverSwitchedTo) {
  layer.EnableOpenALDrivers();
  const std::vector<Text> devices = DeviceDrivers();
  ASSERT_FALSE(devices.empty()) << "the null backend enumerates no output device";
  const DecodedSound pcm = Tone(1102, 2);  // 50 ms
  const SoundRef sound = layer.AddDecodedSound(pcm);
  ASSERT_NE(sound, 0);
  ASSERT_EQ(layer.CurrentDriverName(), u"OpenAL Default");

  for (const Text& driver :
       {devices.front(), Text(u"Null"), Text(u"OpenAL Default"), devices.front()}) {
    SCOPED_TRACE(ToUtf8(driver));
    ASSERT_EQ(layer.SelectAudioDriver(driver), 1);
    const ChannelRef channel = layer.CueSoundOnChannel(sound, 0);
    ASSERT_NE(channel, 0);
    layer.UnpauseChannel(channel);
    if (driver == u"Null") {
      EXPECT_EQ(layer.SourceOfChannel(channel), 0u);
      EXPECT_EQ(layer.BufferOfSound(sound), 0u);
      continue;
    }
    // The buffer is made anew from the PCM kept in memory.
    const uint32_t buffer = layer.BufferOfSound(sound);
    ASSERT_NE(buffer, 0u);
    EXPECT_EQ(BufferInt(buffer, AL_SIZE), static_cast<ALint>(pcm.samples.size() * 2));
    const uint32_t source = layer.SourceOfChannel(channel);
    ASSERT_NE(source, 0u);
    EXPECT_EQ(SourceInt(source, AL_BUFFER), static_cast<ALint>(buffer));
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_TRUE(PlaysToItsEnd(source));
  }
}

TEST_F(OpenAlAudioLayerTest, AFreshChannelIsCuedPausedAndTakesVolumeAndRate) {
  const SoundRef sound = layer.AddDecodedSound(Tone(22050));
  const ChannelRef channel = layer.CueSoundOnChannel(sound, 0);
  const uint32_t source = layer.SourceOfChannel(channel);
  ASSERT_NE(source, 0u);
  EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_INITIAL);
  EXPECT_EQ(SourceInt(source, AL_BUFFER), static_cast<ALint>(layer.BufferOfSound(sound)));
  EXPECT_EQ(SourceInt(source, AL_LOOPING), AL_FALSE);
  EXPECT_FLOAT_EQ(SourceFloat(source, AL_GAIN), 1.0f);
  EXPECT_FLOAT_EQ(SourceFloat(source, AL_PITCH), 1.0f);

  // Each call, and what the source holds afterwards; unusable values change nothing.
  const struct {
    bool volume;
    float value;
    float gain;
    float pitch;
  } steps[] = {
      {true, 0.1f, 0.1f, 1.0f},  {true, 0.5f, 0.5f, 1.0f},  {false, 2.0f, 0.5f, 2.0f},
      {false, 0.5f, 0.5f, 0.5f}, {false, 0.0f, 0.5f, 0.5f}, {false, -1.0f, 0.5f, 0.5f},
      {false, NAN, 0.5f, 0.5f},  {true, NAN, 0.5f, 0.5f},   {true, 1.5f, 1.0f, 0.5f},
      {true, -0.5f, 0.0f, 0.5f},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.volume ? "volume " : "rate ") + std::to_string(s.value));
    if (s.volume) {
      layer.SetChannelVolumeLevel(channel, s.value);
    } else {
      layer.SetChannelRate(channel, s.value);
    }
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_GAIN), s.gain);
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_PITCH), s.pitch);
  }
  EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_INITIAL);
  layer.UnpauseChannel(channel);
  EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PLAYING);

  // Given a channel that is still valid, a cue sets the sound up on it again.
  const SoundRef other = layer.AddDecodedSound(Tone(2205, 2));
  EXPECT_EQ(layer.CueSoundOnChannel(other, channel), channel);
  EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_INITIAL);
  EXPECT_EQ(SourceInt(source, AL_BUFFER), static_cast<ALint>(layer.BufferOfSound(other)));
  EXPECT_FLOAT_EQ(SourceFloat(source, AL_GAIN), 1.0f);
}

TEST_F(OpenAlAudioLayerTest, AFinishedChannelIsRecycledAndItsOldReferenceIsHarmless) {
  const SoundRef shortSound = layer.AddDecodedSound(Tone(220));  // 10 ms
  const SoundRef longSound = layer.AddDecodedSound(Tone(22050));
  const ChannelRef first = layer.CueSoundOnChannel(shortSound, 0);
  const uint32_t source = layer.SourceOfChannel(first);
  ASSERT_NE(source, 0u);
  layer.SetChannelVolumeLevel(first, 0.3f);
  layer.SetChannelRate(first, 2.0f);
  layer.UnpauseChannel(first);
  ASSERT_TRUE(PlaysToItsEnd(source));
  // A channel plays once: unpausing it after its end does not start it over.
  layer.UnpauseChannel(first);
  EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_STOPPED);

  // The ended channel's source serves the next cue, reset to a fresh channel.
  const ChannelRef second = layer.CueSoundOnChannel(longSound, 0);
  ASSERT_NE(second, 0);
  EXPECT_NE(second, first);
  EXPECT_EQ(layer.SourceOfChannel(second), source);
  EXPECT_EQ(layer.SourceOfChannel(first), 0u);
  EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_INITIAL);
  EXPECT_EQ(SourceInt(source, AL_BUFFER), static_cast<ALint>(layer.BufferOfSound(longSound)));
  EXPECT_FLOAT_EQ(SourceFloat(source, AL_GAIN), 1.0f);
  EXPECT_FLOAT_EQ(SourceFloat(source, AL_PITCH), 1.0f);

  // The stale reference, and references that were never given, reach nothing.
  for (const ChannelRef stale :
       {first, ChannelRef{0}, ChannelRef{-7}, ChannelRef{1 << 30}, second + 1}) {
    layer.SetChannelVolumeLevel(stale, 0.7f);
    layer.SetChannelRate(stale, 3.0f);
    layer.UnpauseChannel(stale);
  }
  EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_INITIAL);
  EXPECT_FLOAT_EQ(SourceFloat(source, AL_GAIN), 1.0f);
  EXPECT_FLOAT_EQ(SourceFloat(source, AL_PITCH), 1.0f);
}

TEST_F(OpenAlAudioLayerTest, ChannelsOfAnEarlierDriverGoStaleOnASwitch) {
  layer.EnableOpenALDrivers();
  const SoundRef sound = layer.AddDecodedSound(Tone(22050));
  const ChannelRef before = layer.CueSoundOnChannel(sound, 0);
  ASSERT_NE(layer.SourceOfChannel(before), 0u);
  ASSERT_EQ(layer.SelectAudioDriver(u"OpenAL Default"), 1);
  EXPECT_EQ(layer.SourceOfChannel(before), 0u);

  const ChannelRef after = layer.CueSoundOnChannel(sound, 0);
  const uint32_t source = layer.SourceOfChannel(after);
  ASSERT_NE(source, 0u);
  EXPECT_NE(after, before);
  layer.UnpauseChannel(before);
  layer.SetChannelVolumeLevel(before, 0.2f);
  EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_INITIAL);
  EXPECT_FLOAT_EQ(SourceFloat(source, AL_GAIN), 1.0f);
}

// A sound read as Ogg Vorbis keeps only those bytes; every driver switched
// to decodes them again into an equal buffer, whether the sound was loaded
// on the spot or prefetched by worker threads.
TEST_F(OpenAlAudioLayerTest, ASoundReadAsOggSoundsOnEveryDriverSwitchedTo) {
  layer.EnableOpenALDrivers();
  const std::vector<Text> devices = DeviceDrivers();
  ASSERT_FALSE(devices.empty()) << "the null backend enumerates no output device";
  const Text url = FromUtf8(FixturePath());
  const Text missing = FromUtf8(FixturePath() + ".missing");
  layer.PrefetchSounds({url, missing});
  const SoundRef prefetched = layer.LoadSoundFromUrl(url, 0);
  const SoundRef direct = layer.LoadSoundFromUrl(url, 0);  // taken already: read on the spot
  EXPECT_EQ(layer.LoadSoundFromUrl(missing, 0), 0);
  ASSERT_NE(prefetched, 0);
  ASSERT_NE(direct, 0);
  EXPECT_NE(prefetched, direct);
  ASSERT_EQ(layer.CurrentDriverName(), u"OpenAL Default");

  for (const Text& driver :
       {Text(u"OpenAL Default"), devices.front(), Text(u"Null"), Text(u"OpenAL Default")}) {
    SCOPED_TRACE(ToUtf8(driver));
    if (driver != u"OpenAL Default" || layer.CurrentDriverName() != driver) {
      ASSERT_EQ(layer.SelectAudioDriver(driver), 1);
    }
    for (const SoundRef sound : {prefetched, direct}) {
      SCOPED_TRACE(sound);
      const uint32_t buffer = layer.BufferOfSound(sound);
      if (driver == u"Null") {
        EXPECT_EQ(buffer, 0u);
        continue;
      }
      ASSERT_NE(buffer, 0u);
      EXPECT_EQ(BufferInt(buffer, AL_FREQUENCY), 22050);
      EXPECT_EQ(BufferInt(buffer, AL_CHANNELS), 2);
      EXPECT_EQ(BufferInt(buffer, AL_SIZE), 11025 * 2 * 2);
      const ChannelRef channel = layer.CueSoundOnChannel(sound, 0);
      layer.UnpauseChannel(channel);
      const uint32_t source = layer.SourceOfChannel(channel);
      ASSERT_NE(source, 0u);
      EXPECT_EQ(SourceInt(source, AL_BUFFER), static_cast<ALint>(buffer));
      EXPECT_TRUE(PlaysToItsEnd(source));
    }
  }
}

// The program keeps 37 cued channels paused from start-up on and then cues a
// new channel for every note, far more notes than the library has sources.
TEST_F(OpenAlAudioLayerTest, ThousandsOfNotesNeverRunOutOfChannels) {
  const SoundRef sound = layer.AddDecodedSound(Tone(44100));  // 2 s: all still sound
  ASSERT_NE(sound, 0);
  std::vector<ChannelRef> startup;
  for (int i = 0; i < 37; ++i) {
    startup.push_back(layer.CueSoundOnChannel(sound, 0));
    layer.SetChannelVolumeLevel(startup.back(), 0.1f);
  }
  std::vector<ChannelRef> notes;
  for (int i = 0; i < 2000; ++i) {
    const ChannelRef channel = layer.CueSoundOnChannel(sound, 0);
    ASSERT_NE(channel, 0) << "note " << i;
    layer.SetChannelVolumeLevel(channel, 0.5f);
    layer.UnpauseChannel(channel);
    const uint32_t source = layer.SourceOfChannel(channel);
    ASSERT_NE(source, 0u) << "note " << i;
    ASSERT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PLAYING) << "note " << i;
    notes.push_back(channel);
  }
  // The paused start-up channels were taken over before any sounding note.
  for (const ChannelRef channel : startup) EXPECT_EQ(layer.SourceOfChannel(channel), 0u);
  // The newest notes still sound, each on a source of its own.
  std::set<uint32_t> sources;
  for (size_t i = notes.size() - 100; i < notes.size(); ++i) {
    sources.insert(layer.SourceOfChannel(notes[i]));
  }
  EXPECT_EQ(sources.size(), 100u);
  EXPECT_EQ(sources.count(0u), 0u);
  EXPECT_EQ(layer.SourceOfChannel(notes.front()), 0u);
}

// Calls ServiceAudioOutput every 5 ms until `done` holds (at most 5 s).
template <typename Done>
bool ServiceUntil(OpenAlAudioLayer& layer, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    layer.ServiceAudioOutput();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// The device rests while nothing sounds and wakes for the next sound: a
// sound started on the resting device plays to its end (on a paused device
// it would never end).
TEST_F(OpenAlAudioLayerTest, TheOutputRestsWhileNothingSoundsAndWakesForTheNextSound) {
  layer.EnableOpenALDrivers();
  const SoundRef sound = layer.AddDecodedSound(Tone(2205));  // 100 ms
  ASSERT_NE(sound, 0);
  ASSERT_EQ(layer.CurrentDriverName(), u"OpenAL Default");
  EXPECT_FALSE(layer.Resting());
  // Nothing has sounded yet: the first service lets it rest.
  layer.ServiceAudioOutput();
  EXPECT_TRUE(layer.Resting());

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const ChannelRef channel = layer.CueSoundOnChannel(sound, 0);
    EXPECT_TRUE(layer.Resting()) << "cueing alone wakes nothing";
    layer.UnpauseChannel(channel);
    EXPECT_FALSE(layer.Resting());
    const uint32_t source = layer.SourceOfChannel(channel);
    // It never rests while the sound plays; the sound ends; then it rests.
    bool restedWhilePlaying = false;
    EXPECT_TRUE(ServiceUntil(layer, [&] {
      const bool stopped = SourceInt(source, AL_SOURCE_STATE) == AL_STOPPED;
      restedWhilePlaying = restedWhilePlaying || (!stopped && layer.Resting());
      return stopped;
    }));
    EXPECT_FALSE(restedWhilePlaying);
    EXPECT_TRUE(ServiceUntil(layer, [&] { return layer.Resting(); }));
  }
}

// A piano sample read from the archive keeps only its Ogg Vorbis bytes, yet
// its length is known: the device rests once the sample has sounded.
TEST_F(OpenAlAudioLayerTest, TheOutputRestsAfterASoundReadAsOggVorbis) {
  streams.RegisterIncbin(u"RB5.ZIP", EmbeddedArchiveData(), EmbeddedArchiveSize());
  layer.EnableOpenALDrivers();
  const SoundRef sound = layer.LoadSoundFromUrl(u"ZIP::Incbin::RB5.ZIP//piano0.ogg", 0);
  ASSERT_NE(sound, 0);
  const ChannelRef channel = layer.CueSoundOnChannel(sound, 0);
  layer.UnpauseChannel(channel);
  layer.SetChannelRate(channel, 4.0f);  // a quarter of its 1.5 s
  EXPECT_FALSE(layer.Resting());
  const uint32_t source = layer.SourceOfChannel(channel);
  EXPECT_TRUE(
      ServiceUntil(layer, [&] { return SourceInt(source, AL_SOURCE_STATE) == AL_STOPPED; }));
  EXPECT_TRUE(ServiceUntil(layer, [&] { return layer.Resting(); }))
      << "the device stayed awake after the sample had ended";
}

// A sound slowed down after its start lasts longer than its start foretold:
// the device stays awake until it has really ended.
TEST_F(OpenAlAudioLayerTest, ASoundSlowedDownAfterItsStartIsNotCutOff) {
  const SoundRef sound = layer.AddDecodedSound(Tone(2205));  // 100 ms at rate 1
  ASSERT_NE(sound, 0);
  const ChannelRef channel = layer.CueSoundOnChannel(sound, 0);
  layer.UnpauseChannel(channel);
  layer.SetChannelRate(channel, 0.2f);  // now 500 ms, beyond the tail that was allowed
  const uint32_t source = layer.SourceOfChannel(channel);
  EXPECT_TRUE(ServiceUntil(layer, [&] { return SourceInt(source, AL_SOURCE_STATE) == AL_STOPPED; }))
      << "the sound was cut off by a rest";
  EXPECT_TRUE(ServiceUntil(layer, [&] { return layer.Resting(); }));
}

// The layer's default device is the one the program opened at start-up:
// the program closing its handle leaves the layer's sound playing.
TEST_F(OpenAlAudioLayerTest, TheDefaultDeviceIsSharedWithTheProgramsOwn) {
  AlDevice programs = library.alcOpenDevice(nullptr);
  ASSERT_NE(programs, nullptr);
  const SoundRef sound = layer.AddDecodedSound(Tone(2205));
  ASSERT_EQ(layer.CurrentDriverName(), u"OpenAL Default");
  EXPECT_EQ(layer.RunningDevice(), programs);
  EXPECT_EQ(library.alcCloseDevice(programs), 1);
  const ChannelRef channel = layer.CueSoundOnChannel(sound, 0);
  layer.UnpauseChannel(channel);
  EXPECT_TRUE(PlaysToItsEnd(layer.SourceOfChannel(channel)));
}

// Without the library only "Null" exists; channels still work as references.
TEST(OpenAlAudioLayerWithoutLibraryTest, EverythingWorksSilently) {
  OpenAlLibrary library("libtralindo-no-such-openal.so.1");
  StreamLayer streams;
  MonotonicClock clock;
  OpenAlAudioLayer layer(library, streams, clock);
  EXPECT_EQ(layer.EnableOpenALDrivers(), 0);
  EXPECT_EQ(layer.ListAudioDriverNames(), std::vector<Text>{u"Null"});
  const SoundRef sound = layer.LoadSoundFromUrl(FromUtf8(FixturePath()), 0);
  ASSERT_NE(sound, 0);
  EXPECT_EQ(layer.CurrentDriverName(), u"Null");
  EXPECT_EQ(layer.SelectAudioDriver(u"OpenAL Default"), 0);
  EXPECT_EQ(layer.SelectAudioDriver(u"null"), 1);

  std::vector<ChannelRef> recent;
  for (int i = 0; i < 2000; ++i) {
    const ChannelRef channel = layer.CueSoundOnChannel(sound, 0);
    ASSERT_NE(channel, 0) << "note " << i;
    EXPECT_EQ(layer.SourceOfChannel(channel), 0u);
    layer.SetChannelVolumeLevel(channel, 0.5f);
    layer.SetChannelRate(channel, 2.0f);
    layer.UnpauseChannel(channel);
    recent.push_back(channel);
  }
  // A channel taken over gets a new reference: none is given twice.
  EXPECT_EQ(std::set<ChannelRef>(recent.begin(), recent.end()).size(), recent.size());
  EXPECT_EQ(layer.CueSoundOnChannel(sound + 1, 0), 0);
  layer.ServiceAudioOutput();
  EXPECT_FALSE(layer.Resting());
  EXPECT_FALSE(layer.DeviceLost());
}

}  // namespace
}  // namespace tralindo
