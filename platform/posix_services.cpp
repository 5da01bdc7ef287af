#include "platform/posix_services.h"

#include <SDL.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/runtime_error.h"

extern char** environ;

namespace tralindo {

Text PosixOs::EnvironmentValue(const Text& name) {
  const char* value = std::getenv(ToUtf8(name).c_str());
  return value == nullptr ? Text() : FromSystemBytes(value);
}

void PosixOs::ShowNotice(const Text& text, int32_t serious) {
  const std::string caption = ToUtf8(title_);
  const std::string message = ToUtf8(text);
  const Uint32 flags = serious != 0 ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
  if (SDL_ShowSimpleMessageBox(flags, caption.c_str(), message.c_str(), nullptr) != 0) {
    // Without a desktop the notice still reaches the learner's terminal.
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), message.c_str());
    std::fflush(stderr);
  }
}

std::string FindOnPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    struct stat st {};
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return "";
}

int32_t PosixOs::OpenUrlInShell(const Text& path) {
  // xdg-open is started without a shell and not waited for. It runs as a
  // grandchild, so it never stays behind as a zombie of ours: the child only
  // forks it and ends at once.
  const std::string opener = FindOnPath("xdg-open");
  if (opener.empty()) return 0;
  const std::string target = ToSystemBytes(path);
  char* argv[] = {const_cast<char*>(opener.c_str()), const_cast<char*>(target.c_str()), nullptr};
  const pid_t child = fork();
  if (child < 0) return 0;
  if (child == 0) {
    const pid_t grandchild = fork();
    if (grandchild == 0) {
      setsid();
      execve(opener.c_str(), argv, environ);
      _exit(127);
    }
    _exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
}

int32_t PosixOs::RunProcessAndWait(const Text& path) {
  const std::string program = ToSystemBytes(path);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {
// Whether the path names a real directory (a link in its last part is not
// followed) that belongs to this user and gives no access to anyone else.
// A folder this call has just made is first given owner-only access, in case
// the file-creation mask took some of it away.
bool IsOwnPrivateDirectory(const std::string& path, bool justMade) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  if (justMade) fchmod(fd, S_IRWXU);
  struct stat st {};
  const bool own = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
                   (st.st_mode & 0777) == S_IRWXU;
  close(fd);
  return own;
}
}  // namespace

Text PosixOs::PrivateDirectory(const Text& parent) {
  std::string base = ToSystemBytes(parent);
  if (base.empty()) return Text();
  if (base.back() != '/') base += '/';

  // The user's own folder: made when missing (mkdir neither follows nor
  // replaces whatever stands under the name), and checked every time.
  const std::string own = base + "tralindo-" + std::to_string(geteuid());
  const bool made = mkdir(own.c_str(), S_IRWXU) == 0;
  if (IsOwnPrivateDirectory(own, made)) return FromSystemBytes(own);

  // The name is taken by something else: a fresh folder, kept while sound.
  if (freshParent_ == base && !freshDirectory_.empty() &&
      IsOwnPrivateDirectory(freshDirectory_, false)) {
    return FromSystemBytes(freshDirectory_);
  }
  std::string pattern = base + "tralindo-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr || !IsOwnPrivateDirectory(pattern, true)) return Text();
  freshParent_ = base;
  freshDirectory_ = pattern;
  return FromSystemBytes(pattern);
}

bool PosixOs::MakeOwnerExecutable(const Text& path) {
  return chmod(ToSystemBytes(path).c_str(), S_IRUSR | S_IWUSR | S_IXUSR) == 0;
}

void PosixOs::ReleaseFreeMemory() { malloc_trim(0); }

void PosixOs::DoEndProgram() {
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(0);
}

void PosixOs::DoRaiseRuntimeError(const Text& message) { throw RuntimeError(ToUtf8(message)); }

int32_t MonotonicClock::MillisecondClock() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const uint64_t ms =
      static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

void MonotonicClock::Delay(int32_t milliseconds) {
  if (milliseconds <= 0) return;
  timespec ts{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

void StdoutConsole::PrintLine(const Text& text) {
  const std::string line = ToUtf8(text);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

int32_t StdRandom::RandomIntInRange(int32_t low, int32_t high) {
  if (high < low) std::swap(low, high);
  return std::uniform_int_distribution<int32_t>(low, high)(engine_);
}

}  // namespace tralindo
