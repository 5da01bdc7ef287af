// Operating-system services.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "platform/text.h"

namespace tralindo {

class Os {
 public:
  virtual ~Os() = default;
  // Value of an environment variable, the empty text when it is not set.
  virtual Text EnvironmentValue(const Text& name) = 0;
  // The application title: caption of the window and of every notice.
  virtual void SetApplicationTitle(const Text& title) = 0;
  virtual Text ApplicationTitle() = 0;
  // A modal message box with one OK button, captioned with the application
  // title; serious 0 shows the information icon. Returns when confirmed.
  virtual void ShowNotice(const Text& text, int32_t serious) = 0;
  // Asks the desktop to open the file with its default application
  // (xdg-open, started without a shell); returns at once. 1 when started.
  virtual int32_t OpenUrlInShell(const Text& path) = 0;
  // Runs the program at the path (no shell, the whole path names it) and
  // waits for its end; its exit code, or -1 when it could not be started.
  virtual int32_t RunProcessAndWait(const Text& path) = 0;
  // The program's private folder inside parent, found again on every call:
  // parent/tralindo-<user id>, made with owner-only access when missing, and
  // used only when it is a real directory (not a link) owned by the user with
  // no access for anyone else. Where that name is taken otherwise, a fresh
  // folder with a unique name, kept for the next calls while it stays sound.
  // Its path, or the empty text when no folder could be had.
  virtual Text PrivateDirectory(const Text& parent) = 0;
  // Gives the file owner-only read, write and execute permission.
  virtual bool MakeOwnerExecutable(const Text& path) = 0;
  // Hands the memory that the program has freed back to the system, where
  // the allocator keeps it otherwise; a hint that may do nothing.
  virtual void ReleaseFreeMemory() {}
  // Ends the process at once with exit status 0.
  [[noreturn]] void EndProgram() {
    DoEndProgram();
    std::abort();
  }
  // Raises a fatal run-time error: throws RuntimeError (runtime_error.h),
  // which the platform's entry point reports before it ends the process.
  [[noreturn]] void RaiseRuntimeError(const Text& message) {
    DoRaiseRuntimeError(message);
    std::abort();
  }

 protected:
  // Must not return: ends the process (or, in tests, throws ProgramEnded).
  virtual void DoEndProgram() = 0;
  // Must not return: throws RuntimeError.
  virtual void DoRaiseRuntimeError(const Text& message) = 0;
};

}  // namespace tralindo
