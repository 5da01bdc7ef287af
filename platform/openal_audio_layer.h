// The audio playback layer on OpenAL (see platform/audio_layer.h for what it
// offers). OpenAL Soft mixes on threads of its own. The layer is called from
// one thread and does its work there, with one exception: PrefetchSounds
// starts worker threads that read and decode sounds ahead of their loading
// (platform/sound_prefetch.h), touching nothing but their own results and
// the stream layer's reads. Loading the first of those sounds joins them, so
// from then on the layer runs on the caller's thread alone.
//
// Drivers: "Null" (silence; channels still work as references) and, after
// EnableOpenALDrivers, "OpenAL <device>" for every output device the library
// enumerates and "OpenAL Default" for its default device. A running OpenAL
// driver owns one device with one current context.
//
// A sound given as decoded PCM keeps it, so a driver switch only makes new
// AL buffers from it. A sound read as Ogg Vorbis keeps only those bytes (a
// tenth of the PCM, which the AL buffer holds already): a driver switch
// decodes them again; nothing is read again.
//
// Channels are the slots of a ChannelSlots pool (platform/channel_slots.h),
// each with an AL source while an OpenAL driver runs; a cue always gives a
// channel, and calls with a stale reference do nothing. A slot's generation
// changes whenever the slot is taken again or the driver changes.
//
// ServiceAudioOutput, called on every turn of the program, keeps the device
// cheap and alive: once every started sound has ended, the device rests
// (ALC_SOFT_pause_device) until the next sound starts, so nothing mixes
// silence meanwhile; and a device that has been lost (ALC_EXT_disconnect:
// the sound server went away) is let go and the same driver is started
// again as soon as a device opens, under the same driver name. Channels of
// the lost device go stale, as with a driver switch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio_layer.h"
#include "platform/channel_slots.h"
#include "platform/clock.h"
#include "platform/device_watch.h"
#include "platform/openal_library.h"
#include "platform/output_rest.h"
#include "platform/sound_prefetch.h"
#include "platform/stream_layer.h"
#include "platform/vorbis_decoder.h"

namespace tralindo {

class OpenAlAudioLayer : public AudioLayer, private ChannelSources {
 public:
  // The clock times the device's rest and the retries after a loss.
  OpenAlAudioLayer(OpenAlLibrary& library, StreamLayer& streams, Clock& clock);
  OpenAlAudioLayer(const OpenAlAudioLayer&) = delete;
  OpenAlAudioLayer& operator=(const OpenAlAudioLayer&) = delete;
  ~OpenAlAudioLayer() override;

  int32_t EnableOpenALDrivers() override;
  std::vector<Text> ListAudioDriverNames() override;
  int32_t SelectAudioDriver(const Text& name) override;
  SoundRef LoadSoundFromUrl(const Text& url, int32_t flags) override;
  // Decodes the URLs on worker threads (one per usable processor, at most
  // four) until the first of them is loaded, which joins the workers.
  void PrefetchSounds(const std::vector<Text>& urls) override;
  // With a channel that is still valid, the sound is cued on that channel
  // again (same reference); otherwise as with 0.
  ChannelRef CueSoundOnChannel(SoundRef sound, ChannelRef channel) override;
  void SetChannelVolumeLevel(ChannelRef channel, float volume) override;
  void SetChannelRate(ChannelRef channel, float rate) override;
  void UnpauseChannel(ChannelRef channel) override;
  void ServiceAudioOutput() override;

  // A sound from Ogg Vorbis bytes; 0 when they do not decode.
  SoundRef LoadSoundFromBytes(std::vector<uint8_t> bytes);
  // A sound from decoded PCM (one or two channels); 0 when unusable.
  SoundRef AddDecodedSound(DecodedSound sound);

  // The running driver's name; "Null" while nothing sounds, empty before
  // the first driver has started.
  const Text& CurrentDriverName() const { return currentName_; }
  // The AL source of a valid channel, 0 for a stale one or without OpenAL.
  uint32_t SourceOfChannel(ChannelRef channel) const;
  // The AL buffer of a sound under the running driver, 0 without OpenAL.
  uint32_t BufferOfSound(SoundRef sound) const;
  // The device of the running OpenAL driver; null otherwise.
  AlDevice RunningDevice() const { return device_; }
  // True while the running device rests (is paused) because nothing sounds.
  bool Resting() const { return rest_.Resting(); }
  // True while the running driver's device is lost and not yet reopened.
  bool DeviceLost() const { return watch_.IsLost(); }

 private:
  enum class DriverKind { kNull, kDevice, kDefault };
  struct Driver {
    Text name;
    DriverKind kind;
    std::string deviceName;  // as the library names the device
  };
  struct Sound {
    DecodedSound pcm;          // empty for a sound kept as Ogg Vorbis
    std::vector<uint8_t> ogg;  // the Ogg Vorbis data it was read from, if any
    double seconds = 0.0;      // its length at rate 1, known even without the PCM
    uint32_t buffer = 0;
  };

  bool OpenAlRunning() const { return context_ != nullptr; }
  void StartFirstDriverIfNoneSelected();
  // Opens the named device (the default one for null) with a current context.
  bool StartDevice(const char* deviceName);
  bool RestartLostDevice();
  void ShutDownDriver();
  bool AnyChannelPlaying() const;
  int32_t LengthMs(const ChannelSlot& channel) const;
  uint32_t MakeBuffer(const DecodedSound& pcm);
  uint32_t MakeSoundBuffer(const Sound& sound);
  SoundRef AddSound(DecodedSound pcm, std::vector<uint8_t> ogg);
  void CueOn(ChannelSlot& channel, const Sound& sound);

  // The AL sources of the channels (ChannelSources).
  bool ProvideSource(uint32_t& source) override;
  bool MoreSourcesPossible() const override;
  bool SourceHasEnded(uint32_t source) const override;
  void DeleteSource(uint32_t source) override;

  OpenAlLibrary& library_;
  const OpenAlFunctions& al_;
  StreamLayer& streams_;
  std::vector<Driver> drivers_;  // in the order of registering
  bool driverSelected_ = false;
  Text currentName_;
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  // The device of the running OpenAL driver, to start it again after a loss.
  bool deviceIsDefault_ = true;
  std::string deviceName_;
  bool pauseSupported_ = false;
  Clock& clock_;
  OutputRest rest_;
  DeviceWatch watch_;
  bool sourceLimitReached_ = false;
  std::vector<Sound> sounds_;
  SoundPrefetch prefetch_;
  ChannelSlots channels_;
};

}  // namespace tralindo
