// Entry point of the trainer: wires the real platform (SDL2 window and input,
// the run-time loaded OpenAL library, the POSIX services, the embedded
// archive) and runs Main. A fatal run-time error that nothing in the program
// catches ends here: its message goes to standard error and the process ends
// with exit status 255.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "platform/canvas.h"
#include "platform/embedded_archive.h"
#include "platform/openal_audio_layer.h"
#include "platform/openal_library.h"
#include "platform/platform.h"
#include "platform/posix_services.h"
#include "platform/runtime_error.h"
#include "platform/sdl_window.h"
#include "platform/stream_layer.h"
#include "trainer/program_state.h"
#include "trainer/startup.h"

int main() {
  using namespace tralindo;
  // One malloc arena for every thread: the start-up decoding threads and the
  // audio library's threads allocate little, and an arena of their own would
  // keep its pages for the rest of the run.
  mallopt(M_ARENA_MAX, 1);
  try {
    StreamLayer streams;
    streams.RegisterIncbin(u"RB5.ZIP", EmbeddedArchiveData(), EmbeddedArchiveSize());
    PosixOs os;
    MonotonicClock clock;
    StdoutConsole console;
    StdRandom random;
    OpenAlLibrary openal;  // loads the audio library now, at process start
    Canvas canvas;
    SdlWindow window(canvas, os);
    OpenAlAudioLayer audio(openal, streams);
    Platform platform{canvas, window, window, clock, console, random, os, audio, openal, streams};
    auto state = std::make_unique<ProgramState>();
    Main(*state, platform);
  } catch (const RuntimeError& error) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", error.what());
    std::fflush(stderr);
    _exit(255);
  }
  return 0;
}
