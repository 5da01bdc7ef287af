// Entry point of the trainer: wires the real platform (SDL2 window and input,
// the run-time loaded OpenAL library, the POSIX services, the embedded
// archive) and runs Main. Anything that escapes the program ends here: a
// fatal run-time error or any other exception has its message written to
// standard error, and the process ends with exit status 255.
#include <malloc.h>

#include <exception>
#include <memory>

#include "platform/embedded_archive.h"
#include "platform/fatal_exit.h"
#include "platform/real_platform.h"
#include "trainer/program_state.h"
#include "trainer/startup.h"

int main() {
  using namespace tralindo;
  // One malloc arena for every thread: the start-up decoding threads and the
  // audio library's threads allocate little, and an arena of their own would
  // keep its pages for the rest of the run.
  mallopt(M_ARENA_MAX, 1);
  try {
    // The audio library is loaded now, at process start.
    auto real = std::make_unique<RealPlatform>(EmbeddedArchiveData(), EmbeddedArchiveSize());
    auto state = std::make_unique<ProgramState>();
    Main(*state, real->platform);
  } catch (...) {
    EndForEscapedException(std::current_exception());
  }
  return 0;
}
