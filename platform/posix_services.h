// The real operating-system services on a POSIX desktop: environment, notices
// (SDL message boxes), the desktop's document opener, processes, private
// folders, the monotonic millisecond clock, standard output and the random
// generator.
#pragma once

#include <random>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/os.h"
#include "platform/random.h"

namespace tralindo {

class PosixOs : public Os {
 public:
  // Values from the environment and the paths handed to the system keep
  // every byte, UTF-8 or not (FromSystemBytes, ToSystemBytes).
  Text EnvironmentValue(const Text& name) override;
  void SetApplicationTitle(const Text& title) override { title_ = title; }
  Text ApplicationTitle() override { return title_; }
  void ShowNotice(const Text& text, int32_t serious) override;
  int32_t OpenUrlInShell(const Text& path) override;
  int32_t RunProcessAndWait(const Text& path) override;
  Text PrivateDirectory(const Text& parent) override;
  bool MakeOwnerExecutable(const Text& path) override;
  // malloc_trim: also the arenas of threads that have ended.
  void ReleaseFreeMemory() override;

 protected:
  void DoEndProgram() override;
  void DoRaiseRuntimeError(const Text& message) override;

 private:
  Text title_;
  // The fresh folder made where the user's own name was taken, and the
  // parent it was made in.
  std::string freshParent_;
  std::string freshDirectory_;
};

class MonotonicClock : public Clock {
 public:
  int32_t MillisecondClock() override;
  void Delay(int32_t milliseconds) override;
};

class StdoutConsole : public Console {
 public:
  void PrintLine(const Text& text) override;
};

class StdRandom : public Random {
 public:
  void SeedRandom(int32_t seed) override { engine_.seed(static_cast<uint32_t>(seed)); }
  int32_t RandomIntInRange(int32_t low, int32_t high) override;

 private:
  std::mt19937 engine_{5489u};
};

// Where an executable named `name` is found on PATH; empty when nowhere.
std::string FindOnPath(const std::string& name);

}  // namespace tralindo
