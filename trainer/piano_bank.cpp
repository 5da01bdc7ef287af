#include "trainer/piano_bank.h"

#include <vector>

#include "platform/platform.h"
#include "trainer/lesson.h"
#include "trainer/program_state.h"

namespace tralindo {
namespace {

constexpr int32_t kBankSize = 37;  // samples 0 .. 36, sample i a semitone above i - 1

Text PianoSampleUrl(const ProgramState& state, int32_t i) {
  return state.resources.DataPath + u"piano" + StringFromInt(i) + u".ogg";
}

}  // namespace

void PrefetchPianoSounds(const ProgramState& state, AudioLayer& audio) {
  std::vector<Text> urls;
  urls.reserve(kBankSize);
  for (int32_t i = 0; i < kBankSize; ++i) urls.push_back(PianoSampleUrl(state, i));
  audio.PrefetchSounds(urls);
}

int32_t LoadPianoSounds(ProgramState& state, Platform& platform) {
  AudioState& audio = state.audio;
  if (audio.PianoSounds.size() < 40) audio.PianoSounds.resize(40, 0);
  if (audio.PianoChannels.size() < 40) audio.PianoChannels.resize(40, 0);
  for (int32_t i = 0; i < kBankSize; ++i) {
    const SoundRef sound = platform.audio.LoadSoundFromUrl(PianoSampleUrl(state, i), 0);
    audio.PianoSounds[static_cast<size_t>(i)] = sound;
    // The loader's channels stay paused: nothing sounds at start-up.
    const ChannelRef channel = sound != 0 ? platform.audio.CueSoundOnChannel(sound, 0) : 0;
    audio.PianoChannels[static_cast<size_t>(i)] = channel;
    if (channel != 0) platform.audio.SetChannelVolumeLevel(channel, 0.1f);
  }

  state.lesson.MaxInterval = 0;
  state.lesson.ToneCount = 2;
  ResetLesson(state, platform.console);
  state.voice.KeyNote = 0;
  state.voice.OctaveOffset = 12;
  state.voice.RangeSliderX = 192;
  return 0;
}

int32_t PlayPianoTone(ProgramState& state, AudioLayer& audio, int32_t note, float volume) {
  AudioState& bank = state.audio;
  int32_t sample = note + state.voice.OctaveOffset;
  if (sample < 0) return 0;  // below the lowest sample: nothing to play
  // A tone above the bank plays the sample an octave (or more) lower at a
  // doubled rate per octave, so that it sounds at its own pitch.
  float rate = 1.0f;
  while (sample >= kBankSize) {
    sample -= 12;
    rate *= 2.0f;
  }
  const auto slot = static_cast<size_t>(sample);
  if (slot >= bank.PianoSounds.size() || bank.PianoSounds[slot] == 0) return 0;

  // A new channel for every playing; the previous playing of this sample
  // sounds on, the bank just lets go of its channel.
  const ChannelRef channel = audio.CueSoundOnChannel(bank.PianoSounds[slot], 0);
  if (slot < bank.PianoChannels.size()) bank.PianoChannels[slot] = channel;
  if (channel == 0) return 0;
  if (rate != 1.0f) audio.SetChannelRate(channel, rate);
  audio.SetChannelVolumeLevel(channel, volume);
  audio.UnpauseChannel(channel);
  return 0;
}
}  // namespace tralindo
