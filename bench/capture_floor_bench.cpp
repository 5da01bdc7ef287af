// The least that listening through OpenAL Soft costs here: a process that
// opens the capture device as the trainer does (the default device, 44.1 kHz
// mono, a ring of 441,000 frames) and takes what arrived five times a second,
// doing nothing else. With --turns N it also wakes N times a second, as the
// trainer's loop does (60); with --context it also opens the default playback
// device with a context as the trainer's audio layer makes it (no auxiliary
// sends) and lets it rest (ALC_SOFT_pause_device), as the trainer's output
// does while nothing sounds. It runs until it is killed; capture_floor.py
// measures it. Run by hand:
//   build/release/bench/capture_floor_bench [--turns N] [--context]
#include <AL/alc.h>
#include <AL/efx.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/openal_library.h"

namespace {

constexpr long long kSecond = 1000000000LL;
constexpr long long kReadEvery = kSecond / 5;

long long Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * kSecond + t.tv_nsec;
}

void SleepUntil(long long when) {
  const timespec t{static_cast<time_t>(when / kSecond), static_cast<long>(when % kSecond)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  int turns = 0;
  bool context = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--turns") == 0 && i + 1 < argc) {
      turns = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--context") == 0) {
      context = true;
    } else {
      std::fprintf(stderr, "usage: %s [--turns N] [--context]\n", argv[0]);
      return 2;
    }
  }
  tralindo::OpenAlLibrary openal;
  if (!openal.OpenALLibraryLoaded()) {
    std::fprintf(stderr, "the OpenAL library could not be loaded: %s\n",
                 openal.LoadError().c_str());
    return 1;
  }
  const tralindo::OpenAlFunctions& al = openal.Functions();
  if (context) {
    ALCdevice* output = static_cast<ALCdevice*>(openal.alcOpenDevice(nullptr));
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
    ALCcontext* made = output != nullptr ? al.alcCreateContext(output, attributes) : nullptr;
    if (made == nullptr || al.alcMakeContextCurrent(made) != ALC_TRUE) {
      std::fprintf(stderr, "no playback context\n");
      return 1;
    }
    if (al.alcDevicePauseSOFT != nullptr) al.alcDevicePauseSOFT(output);
  }
  const tralindo::AlDevice capture =
      openal.alcCaptureOpenDevice(nullptr, 44100, AL_FORMAT_MONO16, 441000);
  if (capture == nullptr) {
    std::fprintf(stderr, "no capture device\n");
    return 1;
  }
  openal.alcCaptureStart(capture);
  std::vector<int16_t> samples(441000);
  std::printf("listening\n");
  std::fflush(stdout);

  const long long step = turns > 0 ? kSecond / turns : kReadEvery;
  long long next = Now();
  long long nextRead = next + kReadEvery;
  for (;;) {
    next += step;
    SleepUntil(next);
    if (next < nextRead) continue;
    nextRead += kReadEvery;
    int32_t available = 0;
    openal.alcGetIntegerv(capture, ALC_CAPTURE_SAMPLES, 1, &available);
    if (available > static_cast<int32_t>(samples.size())) {
      available = static_cast<int32_t>(samples.size());
    }
    if (available > 0) openal.alcCaptureSamples(capture, samples.data(), available);
  }
}
