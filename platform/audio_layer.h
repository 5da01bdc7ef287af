// The audio playback layer: named drivers, sounds decoded from streams, and
// channels on which a sound is cued paused, given a volume and started.
//
// Drivers: "Null" (no sound) is registered first; EnableOpenALDrivers adds
// "OpenAL " + the name of every output device and "OpenAL Default".
// ListAudioDriverNames gives the names newest first, so "Null" stands last.
// Until a driver is selected, the first sound loaded starts "OpenAL Default"
// (or "Null" when it does not start).
//
// Sounds are decoded completely into memory and keep sounding after a driver
// switch without reloading. A channel plays its sound once to the end; the
// layer recycles the channels that have finished, so a long session never
// runs out of them. References are small integers, 0 meaning none.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/text.h"

namespace tralindo {

using SoundRef = int32_t;
using ChannelRef = int32_t;

class AudioLayer {
 public:
  virtual ~AudioLayer() = default;
  // Registers the audio library's playback devices as drivers; the count added.
  virtual int32_t EnableOpenALDrivers() = 0;
  virtual std::vector<Text> ListAudioDriverNames() = 0;
  // Shuts the current driver down, then starts the named one (case is
  // ignored). 1 when it started; otherwise 0 and no driver makes sound.
  virtual int32_t SelectAudioDriver(const Text& name) = 0;
  // Opens the URL and decodes the Ogg Vorbis data completely; 0 on failure.
  // flags 0: not looped.
  virtual SoundRef LoadSoundFromUrl(const Text& url, int32_t flags) = 0;
  // May start reading and decoding these URLs in the background, so that
  // their LoadSoundFromUrl later only takes the result; what loads is the
  // same either way. Does nothing unless the layer can work ahead.
  virtual void PrefetchSounds(const std::vector<Text>& urls) { (void)urls; }
  // With channel 0: a fresh channel with the sound cued from its beginning,
  // paused. 0 when no channel could be had.
  virtual ChannelRef CueSoundOnChannel(SoundRef sound, ChannelRef channel) = 0;
  virtual void SetChannelVolumeLevel(ChannelRef channel, float volume) = 0;
  // Playback rate of a cued channel: 1 as recorded, 2 an octave higher.
  virtual void SetChannelRate(ChannelRef channel, float rate) = 0;
  virtual void UnpauseChannel(ChannelRef channel) = 0;
  // Housekeeping of the output, to be called on every turn of the program:
  // lets the output rest while nothing sounds and brings back a device that
  // was lost. Cheap; plays nothing.
  virtual void ServiceAudioOutput() = 0;
};

}  // namespace tralindo
