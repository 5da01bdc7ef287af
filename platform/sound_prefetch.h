// Reading and decoding sounds ahead of their loading, on worker threads, so
// that start-up can decode while it waits for the audio devices and the
// window. The workers run only until the first result is taken: taking joins
// them all, and the program is single-threaded again from then on.
#pragma once

#include <cstddef>
#include <optional>
#include <thread>
#include <vector>

#include "platform/stream_layer.h"
#include "platform/text.h"
#include "platform/vorbis_decoder.h"

namespace tralindo {

class SoundPrefetch {
 public:
  SoundPrefetch() = default;
  SoundPrefetch(const SoundPrefetch&) = delete;
  SoundPrefetch& operator=(const SoundPrefetch&) = delete;
  ~SoundPrefetch();

  // Starts reading and decoding the URLs on up to `workers` threads (at
  // least one). The stream layer must not change until the workers are
  // joined (ReadAllBytes keeps no state between calls, so the workers
  // may read at the same time). When no thread can be started, nothing is
  // prefetched. A second call while URLs wait to be taken adds nothing.
  void Start(StreamLayer& streams, const std::vector<Text>& urls, size_t workers);
  struct Result {
    std::vector<uint8_t> bytes;         // empty when the URL did not open
    std::optional<DecodedSound> sound;  // empty when the bytes did not decode
  };
  // For a started URL not yet taken: what was read and decoded. Empty for
  // any other URL.
  std::optional<Result> Take(const Text& url);
  // Threads to decode with here: the processors this process may run on,
  // at most `most`.
  static size_t UsableProcessors(size_t most);

 private:
  struct Item {
    Text url;
    Result result;
    bool taken = false;
  };
  void Join();

  std::vector<Item> items_;
  std::vector<std::thread> workers_;
};

}  // namespace tralindo
