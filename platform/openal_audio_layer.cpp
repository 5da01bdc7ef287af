/*
 * Runs the audio layer on OpenAL: it registers drivers, opens one device with a current context,
 * keeps every loaded sound and gives it an AL buffer, and plays channels from the ChannelSlots
 * pool on AL sources. OpenAlRunning means a context exists, and every AL call that needs one is
 * guarded by it. StartDevice rebuilds the buffers of all sounds, and ShutDownDriver releases
 * channels, buffers, context and device, in that order. Loading or cueing first calls
 * StartFirstDriverIfNoneSelected, so the default device is running before the first buffer is
 * made. ServiceAudioOutput then pauses an idle device and reopens a lost one.
 */
#include "platform/openal_audio_layer.h"

#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tralindo {

namespace {

const Text kNullDriver = u"Null";
const Text kDefaultDriver = u"OpenAL Default";
// Driver names are this prefix plus the library's device name, as "OpenAL " + "Speakers" gives
// "OpenAL Speakers".
const Text kOpenAlPrefix = u"OpenAL ";

// Lengths are compared first, so names of different lengths never reach UpperCaseString.
bool SameNameIgnoringCase(const Text& a, const Text& b) {
  return a.size() == b.size() && UpperCaseString(a) == UpperCaseString(b);
}

// The names of a list the library gives as strings one after another, ended
// by an empty one.
std::vector<std::string> SplitDeviceList(const char* list) {
  // For "A\0B\0\0" this gives {"A", "B"}; a null list gives none.
  std::vector<std::string> names;
  if (list == nullptr) return names;
  while (*list != '\0') {
    std::string name(list);
    // Steps over the name and the zero byte that ends it.
    list += name.size() + 1;
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace

OpenAlAudioLayer::OpenAlAudioLayer(OpenAlLibrary& library, StreamLayer& streams, Clock& clock)
    : library_(library), al_(library.Functions()), streams_(streams), clock_(clock) {
  // "Null" is registered first, so it always exists and ListAudioDriverNames puts it last.
  drivers_.push_back(Driver{kNullDriver, DriverKind::kNull, {}});
}

OpenAlAudioLayer::~OpenAlAudioLayer() { ShutDownDriver(); }

// The full device list (ALC_ENUMERATE_ALL_EXT) is preferred. Without either extension the list
// stays null and only "OpenAL Default" is added. Names that are already registered are skipped, so
// a second call adds none of the same devices. Returns how many drivers were added.
int32_t OpenAlAudioLayer::EnableOpenALDrivers() {
  if (!library_.OpenALLibraryLoaded()) return 0;
  const char* list = nullptr;
  if (al_.alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE) {
    list = al_.alcGetString(nullptr, ALC_ALL_DEVICES_SPECIFIER);
  } else if (al_.alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT") == ALC_TRUE) {
    list = al_.alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
  }
  const auto registered = [this](const Text& name) {
    return std::any_of(drivers_.begin(), drivers_.end(),
                       [&](const Driver& d) { return SameNameIgnoringCase(d.name, name); });
  };
  int32_t added = 0;
  for (const std::string& device : SplitDeviceList(list)) {
    const Text name = kOpenAlPrefix + FromUtf8(device);
    // A device whose driver name is taken already (or would hide the default
    // device's) could not be selected by its name.
    if (registered(name) || SameNameIgnoringCase(name, kDefaultDriver)) continue;
    drivers_.push_back(Driver{name, DriverKind::kDevice, device});
    ++added;
  }
  if (!registered(kDefaultDriver)) {
    drivers_.push_back(Driver{kDefaultDriver, DriverKind::kDefault, {}});
    ++added;
  }
  return added;
}

std::vector<Text> OpenAlAudioLayer::ListAudioDriverNames() {
  std::vector<Text> names;
  names.reserve(drivers_.size());
  // Newest first: with Null, two devices and Default registered, this gives Default, the second
  // device, the first device, then Null.
  for (auto it = drivers_.rbegin(); it != drivers_.rend(); ++it) names.push_back(it->name);
  return names;
}

// The old driver is shut down even when the name is unknown or the device fails; both cases leave
// "Null" current and return 0.
int32_t OpenAlAudioLayer::SelectAudioDriver(const Text& name) {
  driverSelected_ = true;
  ShutDownDriver();
  watch_ = DeviceWatch{};  // a lost device of the old driver is not awaited any more
  currentName_ = kNullDriver;
  const auto it = std::find_if(drivers_.begin(), drivers_.end(),
                               [&](const Driver& d) { return SameNameIgnoringCase(d.name, name); });
  if (it == drivers_.end()) return 0;
  if (it->kind == DriverKind::kNull) return 1;
  if (!StartDevice(it->kind == DriverKind::kDefault ? nullptr : it->deviceName.c_str())) return 0;
  currentName_ = it->name;
  return 1;
}

void OpenAlAudioLayer::StartFirstDriverIfNoneSelected() {
  if (driverSelected_) return;
  driverSelected_ = true;
  // Named "OpenAL Default" even when EnableOpenALDrivers was never called; a device that will not
  // open leaves "Null".
  currentName_ = StartDevice(nullptr) ? kDefaultDriver : kNullDriver;
}

bool OpenAlAudioLayer::StartDevice(const char* deviceName) {
  if (!library_.OpenALLibraryLoaded()) return false;
  // Recorded before opening, so that RestartLostDevice retries the same device after a failed open
  // too.
  deviceIsDefault_ = deviceName == nullptr;
  deviceName_ = deviceName != nullptr ? deviceName : "";
  ALCdevice* device = static_cast<ALCdevice*>(library_.alcOpenDevice(deviceName));
  if (device == nullptr) return false;
  // No auxiliary sends: the layer uses no effects, and every voice of the
  // context would carry their state.
  const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
  ALCcontext* context = al_.alcCreateContext(device, attributes);
  if (context == nullptr) {
    library_.alcCloseDevice(device);
    return false;
  }
  if (al_.alcMakeContextCurrent(context) != ALC_TRUE) {
    al_.alcDestroyContext(context);
    library_.alcCloseDevice(device);
    return false;
  }
  device_ = device;
  context_ = context;
  sourceLimitReached_ = false;
  pauseSupported_ = al_.alcDevicePauseSOFT != nullptr &&
                    al_.alcIsExtensionPresent(device, "ALC_SOFT_pause_device") == ALC_TRUE;
  const int32_t now = clock_.MillisecondClock();
  rest_.DeviceStarted(now);
  watch_.Restored(now);
  al_.alGetError();
  // Every sound gets a buffer under the new context; sounds kept as Ogg Vorbis are decoded again.
  for (Sound& sound : sounds_) sound.buffer = MakeSoundBuffer(sound);
  return true;
}

bool OpenAlAudioLayer::RestartLostDevice() {
  // A copy is needed because StartDevice assigns deviceName_ from this pointer; passing
  // deviceName_.c_str() directly would assign the string from its own buffer.
  const std::string name = deviceName_;
  return StartDevice(deviceIsDefault_ ? nullptr : name.c_str());
}

void OpenAlAudioLayer::ServiceAudioOutput() {
  // Under "Null" with no lost device there is nothing to watch.
  if (!OpenAlRunning() && !watch_.IsLost()) return;
  const int32_t now = clock_.MillisecondClock();
  if (!watch_.IsLost() && watch_.CheckDue(now) && !library_.DeviceConnected(device_)) {
    // Nothing sounds on a lost device any more; its channels go stale.
    ShutDownDriver();
    watch_.Lost(now);
  }
  if (watch_.IsLost()) {
    // A failed restart leaves the watch lost, so the retry comes again when the watch next makes
    // it due.
    if (watch_.RetryDue(now)) RestartLostDevice();
    return;
  }
  if (pauseSupported_ && rest_.RestDue(now)) {
    if (AnyChannelPlaying()) {
      // A sound still playing puts the rest off; the device is paused only once every started
      // source has stopped.
      rest_.StillSounding(now);
    } else {
      al_.alcDevicePauseSOFT(device_);
      rest_.Rested();
    }
  }
}

bool OpenAlAudioLayer::AnyChannelPlaying() const {
  for (const ChannelSlot& channel : channels_.Slots()) {
    // Only started channels that have a source are asked for their state.
    if (channel.source == 0 || !channel.started) continue;
    ALint state = 0;
    al_.alGetSourcei(channel.source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return true;
  }
  return false;
}

// Length at the channel's rate: a 2.5 s sound at rate 2 gives 1250 ms. Huge lengths or tiny rates
// are capped at 10^9 ms so that the int32 does not overflow.
int32_t OpenAlAudioLayer::LengthMs(const ChannelSlot& channel) const {
  if (channel.sound < 0 || static_cast<size_t>(channel.sound) >= sounds_.size()) return 0;
  const double seconds = sounds_[static_cast<size_t>(channel.sound)].seconds;
  const double ms = 1000.0 * seconds / static_cast<double>(channel.rate);
  return ms < 1.0e9 ? static_cast<int32_t>(std::ceil(ms)) : 1000000000;
}

// Channels go first, deleting their sources while the context is still current; buffers follow
// once no source holds them, then the context and finally the device.
void OpenAlAudioLayer::ShutDownDriver() {
  // Every channel ends with its driver; references to them go stale.
  channels_.LetAllGo(*this);
  for (Sound& sound : sounds_) {
    if (sound.buffer != 0) al_.alDeleteBuffers(1, &sound.buffer);
    sound.buffer = 0;
  }
  if (context_ != nullptr) {
    al_.alcMakeContextCurrent(nullptr);
    al_.alcDestroyContext(context_);
    context_ = nullptr;
  }
  if (device_ != nullptr) {
    library_.alcCloseDevice(device_);
    device_ = nullptr;
  }
  pauseSupported_ = false;
  rest_ = OutputRest{};
}

// Returns 0 without a context or without samples, and when the byte count does not fit ALsizei.
// The error state is cleared before each AL step, so a failure read afterwards belongs to that
// step.
uint32_t OpenAlAudioLayer::MakeBuffer(const DecodedSound& pcm) {
  if (!OpenAlRunning() || pcm.samples.empty()) return 0;
  const size_t bytes = pcm.samples.size() * sizeof(int16_t);
  if (bytes > static_cast<size_t>(std::numeric_limits<ALsizei>::max())) return 0;
  ALuint buffer = 0;
  al_.alGetError();
  al_.alGenBuffers(1, &buffer);
  if (al_.alGetError() != AL_NO_ERROR) return 0;
  const ALenum format = pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  al_.alBufferData(buffer, format, pcm.samples.data(), static_cast<ALsizei>(bytes), pcm.rate);
  if (al_.alGetError() != AL_NO_ERROR) {
    al_.alDeleteBuffers(1, &buffer);
    return 0;
  }
  return buffer;
}

uint32_t OpenAlAudioLayer::MakeSoundBuffer(const Sound& sound) {
  if (sound.ogg.empty()) return MakeBuffer(sound.pcm);
  // Without a context the Ogg bytes are not decoded at all.
  if (!OpenAlRunning()) return 0;
  const auto pcm = DecodeOggVorbis(sound.ogg);
  return pcm ? MakeBuffer(*pcm) : 0;
}

SoundRef OpenAlAudioLayer::LoadSoundFromUrl(const Text& url, int32_t /*flags: sounds never loop*/) {
  StartFirstDriverIfNoneSelected();
  if (auto prefetched = prefetch_.Take(url)) {
    // The prefetch failed to decode this URL, so 0 is returned without reading it again.
    if (!prefetched->sound) return 0;
    return AddSound(std::move(*prefetched->sound), std::move(prefetched->bytes));
  }
  auto bytes = streams_.ReadAllBytes(url);
  if (!bytes) return 0;
  return LoadSoundFromBytes(std::move(*bytes));
}

void OpenAlAudioLayer::PrefetchSounds(const std::vector<Text>& urls) {
  prefetch_.Start(streams_, urls, SoundPrefetch::UsableProcessors(4));
}

SoundRef OpenAlAudioLayer::LoadSoundFromBytes(std::vector<uint8_t> bytes) {
  auto decoded = DecodeOggVorbis(bytes);
  if (!decoded) return 0;
  return AddSound(std::move(*decoded), std::move(bytes));
}

SoundRef OpenAlAudioLayer::AddDecodedSound(DecodedSound sound) {
  return AddSound(std::move(sound), {});
}

SoundRef OpenAlAudioLayer::AddSound(DecodedSound sound, std::vector<uint8_t> ogg) {
  // References are 1-based indices into sounds_, so the count of sounds is capped at SoundRef's
  // largest value.
  if ((sound.channels != 1 && sound.channels != 2) || sound.rate <= 0 ||
      sound.samples.size() % static_cast<size_t>(sound.channels) != 0 ||
      sounds_.size() >= static_cast<size_t>(std::numeric_limits<SoundRef>::max())) {
    return 0;
  }
  StartFirstDriverIfNoneSelected();
  Sound entry{{}, std::move(ogg), 0.0, 0};
  // Whole frames: the sample count is a multiple of the channel count.
  const double frames = static_cast<double>(sound.samples.size()) / sound.channels;
  entry.seconds = frames / static_cast<double>(sound.rate);
  entry.buffer = MakeBuffer(sound);
  // A sound read as Ogg Vorbis keeps only those bytes; the PCM goes.
  if (entry.ogg.empty()) entry.pcm = std::move(sound);
  sounds_.push_back(std::move(entry));
  // The first sound gets reference 1; 0 always means no sound.
  return static_cast<SoundRef>(sounds_.size());
}

uint32_t OpenAlAudioLayer::BufferOfSound(SoundRef sound) const {
  if (sound <= 0 || static_cast<size_t>(sound) > sounds_.size()) return 0;
  return sounds_[static_cast<size_t>(sound) - 1].buffer;
}

uint32_t OpenAlAudioLayer::SourceOfChannel(ChannelRef ref) const {
  const ChannelSlot* channel = channels_.Find(ref);
  return channel == nullptr ? 0 : channel->source;
}

bool OpenAlAudioLayer::ProvideSource(uint32_t& source) {
  // Under "Null" channels need no source, and a source a channel already has is kept.
  if (!OpenAlRunning() || source != 0) return true;
  // After one failed generation no more sources are tried until StartDevice clears the flag.
  if (sourceLimitReached_) return false;
  ALuint made = 0;
  al_.alGetError();
  al_.alGenSources(1, &made);
  if (al_.alGetError() != AL_NO_ERROR || made == 0) {
    // The library has no more sources; from now on channels are taken over.
    sourceLimitReached_ = true;
    return false;
  }
  source = made;
  return true;
}

bool OpenAlAudioLayer::MoreSourcesPossible() const {
  return !(OpenAlRunning() && sourceLimitReached_);
}

bool OpenAlAudioLayer::SourceHasEnded(uint32_t source) const {
  ALint state = 0;
  al_.alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state == AL_STOPPED;
}

void OpenAlAudioLayer::DeleteSource(uint32_t source) {
  al_.alSourceStop(source);
  al_.alDeleteSources(1, &source);
}

void OpenAlAudioLayer::CueOn(ChannelSlot& channel, const Sound& sound) {
  // The entry is an element of sounds_, so the pointer difference is its index.
  channel.sound = static_cast<int32_t>(&sound - sounds_.data());
  channel.rate = 1.0f;
  if (channel.source == 0) return;
  // Rewinding leaves the source stopped at the start (AL_INITIAL) whatever
  // it did before; only then may its buffer change.
  al_.alSourceRewind(channel.source);
  al_.alSourcei(channel.source, AL_BUFFER, static_cast<ALint>(sound.buffer));
  al_.alSourcei(channel.source, AL_LOOPING, AL_FALSE);
  al_.alSourcef(channel.source, AL_GAIN, 1.0f);
  al_.alSourcef(channel.source, AL_PITCH, 1.0f);
}

ChannelRef OpenAlAudioLayer::CueSoundOnChannel(SoundRef sound, ChannelRef channel) {
  StartFirstDriverIfNoneSelected();
  if (sound <= 0 || static_cast<size_t>(sound) > sounds_.size()) return 0;
  const Sound& entry = sounds_[static_cast<size_t>(sound) - 1];
  // A cued channel that is still valid keeps its reference; otherwise a fresh slot is taken, and 0
  // comes only when the pool gives none.
  if (ChannelSlot* cued = channels_.Find(channel)) {
    channels_.Recue(*cued);
    CueOn(*cued, entry);
    return channel;
  }
  const ChannelRef fresh = channels_.TakeFresh(*this);
  if (fresh == 0) return 0;
  CueOn(*channels_.Find(fresh), entry);
  return fresh;
}

void OpenAlAudioLayer::SetChannelVolumeLevel(ChannelRef channel, float volume) {
  const ChannelSlot* c = channels_.Find(channel);
  // NaN is ignored; other values are clamped to 0..1.
  if (c == nullptr || std::isnan(volume)) return;
  if (c->source != 0) al_.alSourcef(c->source, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
}

void OpenAlAudioLayer::SetChannelRate(ChannelRef channel, float rate) {
  ChannelSlot* c = channels_.Find(channel);
  if (c == nullptr || !std::isfinite(rate) || rate <= 0.0f) return;
  // The rate is kept even without a source, so LengthMs still uses it.
  c->rate = rate;
  if (c->source != 0) al_.alSourcef(c->source, AL_PITCH, rate);
}

void OpenAlAudioLayer::UnpauseChannel(ChannelRef channel) {
  ChannelSlot* c = channels_.Find(channel);
  if (c == nullptr) return;
  if (c->source != 0) {
    // Playing a source that plays or has ended would start it over.
    ALint state = 0;
    al_.alGetSourcei(c->source, AL_SOURCE_STATE, &state);
    if (state == AL_INITIAL || state == AL_PAUSED) {
      // A resting device wakes first, so the sound starts as soon as it would have.
      if (rest_.SoundStarts(clock_.MillisecondClock(), LengthMs(*c))) {
        al_.alcDeviceResumeSOFT(device_);
      }
      al_.alSourcePlay(c->source);
    }
  }
  // Marked as started even without a source, so "Null" channels behave like started ones.
  channels_.MarkStarted(*c);
}

}  // namespace tralindo
