// The real platform: the SDL2 window and input, the run-time loaded OpenAL
// library, the POSIX services and the streams with the resource archive
// registered as "RB5.ZIP", wired into one Platform. The program and the
// start-up benchmark both build it this way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/canvas.h"
#include "platform/openal_audio_layer.h"
#include "platform/openal_library.h"
#include "platform/platform.h"
#include "platform/posix_services.h"
#include "platform/reconnecting_openal.h"
#include "platform/sdl_window.h"
#include "platform/stream_layer.h"

namespace tralindo {

// The members are made in this order: the audio library is loaded when the
// object is made, at process start.
struct RealPlatform {
  RealPlatform(const uint8_t* archive, size_t archiveSize);
  RealPlatform(const RealPlatform&) = delete;
  RealPlatform& operator=(const RealPlatform&) = delete;

  StreamLayer streams;
  PosixOs os;
  MonotonicClock clock;
  StdoutConsole console;
  StdRandom random;
  OpenAlLibrary openal;
  ReconnectingOpenAl al;  // the program's capture device survives its loss
  Canvas canvas;
  SdlWindow window;
  OpenAlAudioLayer audio;
  Platform platform;
};

}  // namespace tralindo
