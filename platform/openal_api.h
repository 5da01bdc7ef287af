// The device calls of the audio library (OpenAL), which is loaded at run time.
// The real implementation forwards each call to the loaded library; tests use
// a scripted one.
#pragma once

#include <cstdint>

namespace tralindo {

using AlDevice = void*;

constexpr int32_t kAlFormatMono16 = 0x1101;
constexpr int32_t kAlcCaptureSamples = 0x312;
// ALC_EXT_disconnect: 1 while the device works, 0 once it has been lost (the
// sound server went away, the microphone was removed). It never comes back
// to 1: a lost device must be opened again.
constexpr int32_t kAlcConnected = 0x313;
// alcGetString: with a capture device, its name; with no device, the names
// of every capture device, one after another, each ended by a zero byte,
// the list ended by an empty name.
constexpr int32_t kAlcCaptureDeviceSpecifier = 0x310;
// alcGetString with no device: the name of the default capture device.
// OpenAL Soft 1.19 answers with the first name of its last list of capture
// devices (the system's default comes first) and does not ask the sound
// server again: so it is current only right after that list was asked for.
constexpr int32_t kAlcCaptureDefaultDeviceSpecifier = 0x311;

class OpenAlApi {
 public:
  virtual ~OpenAlApi() = default;
  // True when the library could be loaded when the process started.
  virtual bool OpenALLibraryLoaded() = 0;
  virtual AlDevice alcOpenDevice(const char* name) = 0;
  virtual int32_t alcCloseDevice(AlDevice device) = 0;
  virtual AlDevice alcCaptureOpenDevice(const char* name, uint32_t frequency, int32_t format,
                                        int32_t bufferFrames) = 0;
  virtual void alcCaptureStart(AlDevice device) = 0;
  virtual void alcCaptureStop(AlDevice device) = 0;
  virtual int32_t alcCaptureCloseDevice(AlDevice device) = 0;
  virtual void alcGetIntegerv(AlDevice device, int32_t param, int32_t size, int32_t* data) = 0;
  // A string of the library or a device; null when there is none.
  virtual const char* alcGetString(AlDevice device, int32_t param) = 0;
  // Copies the `frames` oldest waiting frames into buffer and removes them.
  virtual void alcCaptureSamples(AlDevice device, void* buffer, int32_t frames) = 0;
};

}  // namespace tralindo
