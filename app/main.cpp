// Entry point of the trainer: wires the real platform (SDL2 window and input,
// the run-time loaded OpenAL library, the POSIX services, the embedded
// archive) and runs Main. A fatal run-time error that nothing in the program
// catches ends here: its message goes to standard error and the process ends
// with exit status 255.
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "platform/embedded_archive.h"
#include "platform/real_platform.h"
#include "platform/runtime_error.h"
#include "trainer/program_state.h"
#include "trainer/startup.h"

int main() {
  using namespace tralindo;
  try {
    // The audio library is loaded now, at process start.
    auto real = std::make_unique<RealPlatform>(EmbeddedArchiveData(), EmbeddedArchiveSize());
    auto state = std::make_unique<ProgramState>();
    Main(*state, real->platform);
  } catch (const RuntimeError& error) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", error.what());
    std::fflush(stderr);
    _exit(255);
  }
  return 0;
}
