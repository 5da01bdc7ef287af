// The end of a run that an exception escaped from: the program's own
// run-time errors, and anything else (memory running out, say), end the same
// way, never by an abort.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <exception>

namespace tralindo {

// Writes the message of the exception to standard error and ends the process
// with exit status 255 (the POSIX form of -1). Called from a catch block.
[[noreturn]] inline void EndForEscapedException(const std::exception_ptr& escaped) {
  // The exception lives as long as `escaped` does, and with it its message.
  const char* message = "Unexpected error";
  try {
    std::rethrow_exception(escaped);
  } catch (const std::exception& error) {
    message = error.what();
  } catch (...) {
  }
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", message);
  std::fflush(stderr);
  _exit(255);
}

}  // namespace tralindo
