// The services of the platform, bundled for the program's entry points, which
// hand each helper only the services it uses (the canvas to one that draws,
// the input to one that asks it). The real program wires the SDL2, OpenAL and
// POSIX implementations; tests wire scripted ones and a real canvas.
#pragma once

#include "platform/audio_layer.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/openal_api.h"
#include "platform/os.h"
#include "platform/random.h"
#include "platform/stream_layer.h"

namespace tralindo {

struct Platform {
  Canvas& canvas;
  Display& display;
  Input& input;
  Clock& clock;
  Console& console;
  Random& random;
  Os& os;
  AudioLayer& audio;
  OpenAlApi& al;
  StreamLayer& streams;
};

}  // namespace tralindo
