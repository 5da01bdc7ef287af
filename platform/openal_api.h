// The device calls of the audio library (OpenAL), which is loaded at run time.
// The real implementation forwards each call to the loaded library; tests use
// a scripted one.
#pragma once

#include <cstdint>

namespace tralindo {

using AlDevice = void*;

constexpr int32_t kAlFormatMono16 = 0x1101;
constexpr int32_t kAlcCaptureSamples = 0x312;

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
  // Copies the `frames` oldest waiting frames into buffer and removes them.
  virtual void alcCaptureSamples(AlDevice device, void* buffer, int32_t frames) = 0;
};

}  // namespace tralindo
