/*
 * Loads OpenAL at run time with dlopen and resolves every required entry point into one function
 * table. If any symbol is missing, the library is closed again and the table is left all null. The
 * two pause functions are kept only as a pair. Until loading succeeds, each wrapper does nothing
 * or returns null or 0. Playback devices are tracked in open_ with a count of openers, so the
 * default device can be handed out again and is closed only by its last opener. Capture and query
 * calls pass straight through after their arguments are checked.
 */
#include "platform/openal_library.h"

#include <dlfcn.h>

namespace tralindo {

namespace {

// On failure it writes the symbol's name into error and leaves out untouched.
template <typename Function>
bool Resolve(void* handle, const char* name, Function& out, std::string& error) {
  void* address = ::dlsym(handle, name);
  if (address == nullptr) {
    error = std::string("missing symbol ") + name;
    return false;
  }
  out = reinterpret_cast<Function>(address);
  return true;
}

}  // namespace

OpenAlLibrary::OpenAlLibrary(const char* fileName) {
  // RTLD_NOW binds all of the library's own references at open, so a broken library fails here
  // rather than at some later call. RTLD_LOCAL keeps its symbols out of the lookup of libraries
  // loaded later.
  handle_ = ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* error = ::dlerror();
    loadError_ = error != nullptr ? error : "the library did not open";
    return;
  }
  OpenAlFunctions& f = functions_;
  std::string& e = loadError_;
  void* h = handle_;
// One macro argument gives both the symbol string and the table field, so the two cannot drift
// apart.
#define TRALINDO_RESOLVE(name) Resolve(h, #name, f.name, e)
  // The && chain stops at the first failure, so loadError_ names the first missing symbol.
  const bool all = TRALINDO_RESOLVE(alcOpenDevice) && TRALINDO_RESOLVE(alcCloseDevice) &&
                   TRALINDO_RESOLVE(alcCreateContext) && TRALINDO_RESOLVE(alcMakeContextCurrent) &&
                   TRALINDO_RESOLVE(alcDestroyContext) && TRALINDO_RESOLVE(alcGetString) &&
                   TRALINDO_RESOLVE(alcIsExtensionPresent) && TRALINDO_RESOLVE(alcGetError) &&
                   TRALINDO_RESOLVE(alcGetIntegerv) && TRALINDO_RESOLVE(alcCaptureOpenDevice) &&
                   TRALINDO_RESOLVE(alcCaptureCloseDevice) && TRALINDO_RESOLVE(alcCaptureStart) &&
                   TRALINDO_RESOLVE(alcCaptureStop) && TRALINDO_RESOLVE(alcCaptureSamples) &&
                   TRALINDO_RESOLVE(alGenSources) && TRALINDO_RESOLVE(alDeleteSources) &&
                   TRALINDO_RESOLVE(alGenBuffers) && TRALINDO_RESOLVE(alDeleteBuffers) &&
                   TRALINDO_RESOLVE(alBufferData) && TRALINDO_RESOLVE(alGetBufferi) &&
                   TRALINDO_RESOLVE(alSourcei) && TRALINDO_RESOLVE(alSourcef) &&
                   TRALINDO_RESOLVE(alGetSourcei) && TRALINDO_RESOLVE(alGetSourcef) &&
                   TRALINDO_RESOLVE(alSourcePlay) && TRALINDO_RESOLVE(alSourceStop) &&
                   TRALINDO_RESOLVE(alSourcePause) && TRALINDO_RESOLVE(alSourceRewind) &&
                   TRALINDO_RESOLVE(alGetError) && TRALINDO_RESOLVE(alListenerf);
#undef TRALINDO_RESOLVE
  if (!all) {
    // Half a library is no library: nothing of it is used.
    functions_ = OpenAlFunctions{};
    ::dlclose(handle_);
    handle_ = nullptr;
    return;
  }
  // Optional: a library without them still plays, its devices never rest.
  f.alcDevicePauseSOFT =
      reinterpret_cast<decltype(f.alcDevicePauseSOFT)>(::dlsym(handle_, "alcDevicePauseSOFT"));
  f.alcDeviceResumeSOFT =
      reinterpret_cast<decltype(f.alcDeviceResumeSOFT)>(::dlsym(handle_, "alcDeviceResumeSOFT"));
  // A lone pause or resume pointer is cleared, so a non-null pause pointer always comes with a
  // resume one.
  if (f.alcDevicePauseSOFT == nullptr || f.alcDeviceResumeSOFT == nullptr) {
    f.alcDevicePauseSOFT = nullptr;
    f.alcDeviceResumeSOFT = nullptr;
  }
  // This is set last, so a true loaded_ guarantees a complete required table.
  loaded_ = true;
}

// A loaded library is left loaded: its threads may still run until the process ends.
OpenAlLibrary::~OpenAlLibrary() = default;

bool OpenAlLibrary::DeviceConnected(AlDevice device) const {
  if (!loaded_ || device == nullptr) return false;
  // A library without ALC_EXT_disconnect leaves the value alone.
  ALCint connected = 1;
  functions_.alcGetIntegerv(static_cast<ALCdevice*>(device), kAlcConnected, 1, &connected);
  return connected != 0;
}

AlDevice OpenAlLibrary::alcOpenDevice(const char* name) {
  if (!loaded_) return nullptr;
  if (name == nullptr) {
    // Example: the first default open pushes {device, 1, true}. A second call with a null name
    // finds it connected, raises openers to 2 and returns the same handle. If that device is lost,
    // a new one is opened and pushed.
    for (OpenDevice& open : open_) {
      if (!open.isDefault) continue;
      if (DeviceConnected(open.device)) {
        ++open.openers;
        return open.device;
      }
      // A lost default device stays open for its openers, but is not shared.
      open.isDefault = false;
    }
  }
  ALCdevice* device = functions_.alcOpenDevice(name);
  // Only a device opened with a null name is marked as the shared default.
  if (device != nullptr) open_.push_back(OpenDevice{device, 1, name == nullptr});
  return device;
}

int32_t OpenAlLibrary::alcCloseDevice(AlDevice device) {
  if (!loaded_ || device == nullptr) return 0;
  for (auto it = open_.begin(); it != open_.end(); ++it) {
    if (it->device != device) continue;
    // Example: with openers at 2 this drops to 1 and returns 1 without closing. At 1 it reaches 0,
    // the entry is erased and the library closes the device. A device missing from open_ goes
    // straight to the library.
    if (--it->openers > 0) return 1;
    open_.erase(it);
    break;
  }
  return functions_.alcCloseDevice(static_cast<ALCdevice*>(device)) ? 1 : 0;
}

AlDevice OpenAlLibrary::alcCaptureOpenDevice(const char* name, uint32_t frequency, int32_t format,
                                             int32_t bufferFrames) {
  if (!loaded_) return nullptr;
  // Capture devices are neither tracked nor shared.
  return functions_.alcCaptureOpenDevice(name, frequency, format, bufferFrames);
}

void OpenAlLibrary::alcCaptureStart(AlDevice device) {
  if (loaded_ && device != nullptr) functions_.alcCaptureStart(static_cast<ALCdevice*>(device));
}

void OpenAlLibrary::alcCaptureStop(AlDevice device) {
  if (loaded_ && device != nullptr) functions_.alcCaptureStop(static_cast<ALCdevice*>(device));
}

int32_t OpenAlLibrary::alcCaptureCloseDevice(AlDevice device) {
  if (!loaded_ || device == nullptr) return 0;
  return functions_.alcCaptureCloseDevice(static_cast<ALCdevice*>(device)) ? 1 : 0;
}

void OpenAlLibrary::alcGetIntegerv(AlDevice device, int32_t param, int32_t size, int32_t* data) {
  // A null device is passed on, as library-wide queries use one.
  if (!loaded_ || data == nullptr) return;
  functions_.alcGetIntegerv(static_cast<ALCdevice*>(device), param, size, data);
}

const char* OpenAlLibrary::alcGetString(AlDevice device, int32_t param) {
  if (!loaded_) return nullptr;
  return functions_.alcGetString(static_cast<ALCdevice*>(device), param);
}

void OpenAlLibrary::alcCaptureSamples(AlDevice device, void* buffer, int32_t frames) {
  // Zero or negative frame counts do nothing.
  if (!loaded_ || device == nullptr || buffer == nullptr || frames <= 0) return;
  functions_.alcCaptureSamples(static_cast<ALCdevice*>(device), buffer, frames);
}

}  // namespace tralindo
