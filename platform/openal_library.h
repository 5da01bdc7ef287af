// The OpenAL library (OpenAL Soft), loaded with dlopen() when the object is
// made, never linked at build time: on a machine without it the program still
// starts and can offer its installer.
//
// Every function the platform calls is resolved once. The library counts as
// loaded only when it opened and every required one resolved; otherwise every
// pointer of the table is null and every OpenAlApi call gives null or 0. The
// two functions of ALC_SOFT_pause_device are optional: without them a device
// simply never rests.
// A library that loaded stays loaded until the process ends (OpenAL Soft
// runs mixing threads of its own that must not lose their code).
//
// The default playback device is shared: while one opened through
// alcOpenDevice(nullptr) is still open and connected, opening the default
// device again gives that same device, and it is closed when the last of its
// openers closes it. The program opens the default device at start-up to
// make sure there is one, and the audio layer plays through the default
// device: so the sound server is given one stream, not a second one that
// only ever plays silence.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <string>
#include <vector>

#include "platform/openal_api.h"

namespace tralindo {

// The resolved entry points, named as in the library.
struct OpenAlFunctions {
  // Devices and contexts.
  ALCdevice*(ALC_APIENTRY* alcOpenDevice)(const ALCchar*) = nullptr;
  ALCboolean(ALC_APIENTRY* alcCloseDevice)(ALCdevice*) = nullptr;
  ALCcontext*(ALC_APIENTRY* alcCreateContext)(ALCdevice*, const ALCint*) = nullptr;
  ALCboolean(ALC_APIENTRY* alcMakeContextCurrent)(ALCcontext*) = nullptr;
  void(ALC_APIENTRY* alcDestroyContext)(ALCcontext*) = nullptr;
  const ALCchar*(ALC_APIENTRY* alcGetString)(ALCdevice*, ALCenum) = nullptr;
  ALCboolean(ALC_APIENTRY* alcIsExtensionPresent)(ALCdevice*, const ALCchar*) = nullptr;
  ALCenum(ALC_APIENTRY* alcGetError)(ALCdevice*) = nullptr;
  void(ALC_APIENTRY* alcGetIntegerv)(ALCdevice*, ALCenum, ALCsizei, ALCint*) = nullptr;
  // Capture.
  ALCdevice*(ALC_APIENTRY* alcCaptureOpenDevice)(const ALCchar*, ALCuint, ALCenum,
                                                 ALCsizei) = nullptr;
  ALCboolean(ALC_APIENTRY* alcCaptureCloseDevice)(ALCdevice*) = nullptr;
  void(ALC_APIENTRY* alcCaptureStart)(ALCdevice*) = nullptr;
  void(ALC_APIENTRY* alcCaptureStop)(ALCdevice*) = nullptr;
  void(ALC_APIENTRY* alcCaptureSamples)(ALCdevice*, ALCvoid*, ALCsizei) = nullptr;
  // Resting a playback device (ALC_SOFT_pause_device); may be null in a
  // loaded library.
  void(ALC_APIENTRY* alcDevicePauseSOFT)(ALCdevice*) = nullptr;
  void(ALC_APIENTRY* alcDeviceResumeSOFT)(ALCdevice*) = nullptr;
  // Sources, buffers and the listener.
  void(AL_APIENTRY* alGenSources)(ALsizei, ALuint*) = nullptr;
  void(AL_APIENTRY* alDeleteSources)(ALsizei, const ALuint*) = nullptr;
  void(AL_APIENTRY* alGenBuffers)(ALsizei, ALuint*) = nullptr;
  void(AL_APIENTRY* alDeleteBuffers)(ALsizei, const ALuint*) = nullptr;
  void(AL_APIENTRY* alBufferData)(ALuint, ALenum, const ALvoid*, ALsizei, ALsizei) = nullptr;
  void(AL_APIENTRY* alGetBufferi)(ALuint, ALenum, ALint*) = nullptr;
  void(AL_APIENTRY* alSourcei)(ALuint, ALenum, ALint) = nullptr;
  void(AL_APIENTRY* alSourcef)(ALuint, ALenum, ALfloat) = nullptr;
  void(AL_APIENTRY* alGetSourcei)(ALuint, ALenum, ALint*) = nullptr;
  void(AL_APIENTRY* alGetSourcef)(ALuint, ALenum, ALfloat*) = nullptr;
  void(AL_APIENTRY* alSourcePlay)(ALuint) = nullptr;
  void(AL_APIENTRY* alSourceStop)(ALuint) = nullptr;
  void(AL_APIENTRY* alSourcePause)(ALuint) = nullptr;
  void(AL_APIENTRY* alSourceRewind)(ALuint) = nullptr;
  ALenum(AL_APIENTRY* alGetError)() = nullptr;
  void(AL_APIENTRY* alListenerf)(ALenum, ALfloat) = nullptr;
};

class OpenAlLibrary : public OpenAlApi {
 public:
  // Opens the shared library by its file name (the system's OpenAL by default).
  explicit OpenAlLibrary(const char* fileName = "libopenal.so.1");
  OpenAlLibrary(const OpenAlLibrary&) = delete;
  OpenAlLibrary& operator=(const OpenAlLibrary&) = delete;
  ~OpenAlLibrary() override;

  bool OpenALLibraryLoaded() override { return loaded_; }
  // Shares the default device as described above; a named device is opened
  // anew each time.
  AlDevice alcOpenDevice(const char* name) override;
  // Closes a device once its last opener has closed it.
  int32_t alcCloseDevice(AlDevice device) override;
  AlDevice alcCaptureOpenDevice(const char* name, uint32_t frequency, int32_t format,
                                int32_t bufferFrames) override;
  void alcCaptureStart(AlDevice device) override;
  void alcCaptureStop(AlDevice device) override;
  int32_t alcCaptureCloseDevice(AlDevice device) override;
  void alcGetIntegerv(AlDevice device, int32_t param, int32_t size, int32_t* data) override;
  const char* alcGetString(AlDevice device, int32_t param) override;
  void alcCaptureSamples(AlDevice device, void* buffer, int32_t frames) override;

  // The whole table; all null unless the library is loaded.
  const OpenAlFunctions& Functions() const { return functions_; }
  // Why the library is not loaded (dlerror's text or the missing symbol); empty when loaded.
  const std::string& LoadError() const { return loadError_; }
  // False once the device has been lost (ALC_EXT_disconnect); true for a
  // working device and where the library cannot tell.
  bool DeviceConnected(AlDevice device) const;

 private:
  struct OpenDevice {
    ALCdevice* device;
    int32_t openers;
    bool isDefault;
  };

  void* handle_ = nullptr;
  std::vector<OpenDevice> open_;  // playback devices opened through this object
  bool loaded_ = false;
  OpenAlFunctions functions_;
  std::string loadError_;
};

}  // namespace tralindo
