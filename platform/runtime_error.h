// Errors that end the program. Nothing in the program catches them: the
// platform's entry point writes the message to standard error and ends the
// process with exit status 255 (the POSIX form of -1).
#pragma once

#include <stdexcept>
#include <string>

namespace tralindo {

class RuntimeError : public std::runtime_error {
 public:
  explicit RuntimeError(const std::string& message) : std::runtime_error(message) {}
};

// Thrown by test doubles of EndProgram so a test can observe the end of the
// program; the real EndProgram ends the process.
struct ProgramEnded {
  int status = 0;
};

}  // namespace tralindo
