// Decoding the 37 piano samples of the embedded archive: on the calling
// thread, and ahead on worker threads as start-up does, wall time and CPU
// time of each. Run by hand:
//   cmake --build build/release --target decode_bench && build/release/bench/decode_bench
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "platform/embedded_archive.h"
#include "platform/sound_prefetch.h"
#include "platform/stream_layer.h"
#include "platform/vorbis_decoder.h"

namespace {

using Steady = std::chrono::steady_clock;

// Reads the CPU time of the whole process, all threads together, so the workers' decoding counts
// in the CPU column as well as the calling thread's.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1.0e6;
}

double Ms(Steady::time_point from, Steady::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

int main() {
  using namespace tralindo;
  StreamLayer streams;
  streams.RegisterIncbin(u"RB5.ZIP", EmbeddedArchiveData(), EmbeddedArchiveSize());
  std::vector<Text> urls;
  // This builds the URLs piano0.ogg through piano36.ogg inside the registered archive.
  for (int i = 0; i < 37; ++i) {
    urls.push_back(u"ZIP::Incbin::RB5.ZIP//piano" + FromUtf8(std::to_string(i)) + u".ogg");
  }
  // Three rounds repeat every measurement, so the first round can be compared with the later ones.
  for (int round = 0; round < 3; ++round) {
    auto t0 = Steady::now();
    double c0 = CpuMs();
    size_t frames = 0;
    for (const Text& url : urls) {
      const auto bytes = streams.ReadAllBytes(url);
      // A missing stream or a failed decode adds no frames instead of ending the run.
      const auto sound = bytes ? DecodeOggVorbis(*bytes) : std::nullopt;
      if (sound) frames += static_cast<size_t>(sound->Frames());
    }
    std::printf("one thread:    %7.1f ms wall %7.1f ms CPU (%zu frames)\n", Ms(t0, Steady::now()),
                CpuMs() - c0, frames);
    for (size_t workers : {2u, 4u, 8u}) {
      t0 = Steady::now();
      c0 = CpuMs();
      // A fresh prefetch for each worker count decodes all 37 samples again; the wall time covers
      // Start and a Take of every URL.
      SoundPrefetch prefetch;
      prefetch.Start(streams, urls, workers);
      frames = 0;
      for (const Text& url : urls) {
        auto result = prefetch.Take(url);
        // Either the result or its sound may be absent, and then no frames are counted.
        if (result && result->sound) frames += static_cast<size_t>(result->sound->Frames());
      }
      std::printf("%zu workers:     %7.1f ms wall %7.1f ms CPU (%zu frames)\n", workers,
                  Ms(t0, Steady::now()), CpuMs() - c0, frames);
    }
  }
  return 0;
}
