// The OpenAL library (OpenAL Soft), loaded with dlopen() when the object is
// made, never linked at build time: on a machine without it the program still
// starts and can offer its installer.
//
// Every function the platform calls is resolved once. The library counts as
// loaded only when it opened and every one of them resolved; otherwise every
// pointer of the table is null and every OpenAlApi call gives null or 0.
// A library that loaded stays loaded until the process ends (OpenAL Soft
// runs mixing threads of its own that must not lose their code).
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <string>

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
  ALCdevice*(ALC_APIENTRY* alcCaptureOpenDevice)(const ALCchar*, ALCuint, ALCenum, ALCsizei) = nullptr;
  ALCboolean(ALC_APIENTRY* alcCaptureCloseDevice)(ALCdevice*) = nullptr;
  void(ALC_APIENTRY* alcCaptureStart)(ALCdevice*) = nullptr;
  void(ALC_APIENTRY* alcCaptureStop)(ALCdevice*) = nullptr;
  void(ALC_APIENTRY* alcCaptureSamples)(ALCdevice*, ALCvoid*, ALCsizei) = nullptr;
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
  AlDevice alcOpenDevice(const char* name) override;
  int32_t alcCloseDevice(AlDevice device) override;
  AlDevice alcCaptureOpenDevice(const char* name, uint32_t frequency, int32_t format,
                                int32_t bufferFrames) override;
  void alcCaptureStart(AlDevice device) override;
  void alcCaptureStop(AlDevice device) override;
  int32_t alcCaptureCloseDevice(AlDevice device) override;
  void alcGetIntegerv(AlDevice device, int32_t param, int32_t size, int32_t* data) override;
  void alcCaptureSamples(AlDevice device, void* buffer, int32_t frames) override;

  // The whole table; all null unless the library is loaded.
  const OpenAlFunctions& Functions() const { return functions_; }
  // Why the library is not loaded (dlerror's text or the missing symbol); empty when loaded.
  const std::string& LoadError() const { return loadError_; }

 private:
  void* handle_ = nullptr;
  bool loaded_ = false;
  OpenAlFunctions functions_;
  std::string loadError_;
};

}  // namespace tralindo
