#include "platform/sound_prefetch.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <system_error>

namespace tralindo {

SoundPrefetch::~SoundPrefetch() { Join(); }

void SoundPrefetch::Start(StreamLayer& streams, const std::vector<Text>& urls, size_t workers) {
  if (std::any_of(items_.begin(), items_.end(), [](const Item& item) { return !item.taken; })) {
    return;
  }
  Join();
  items_.clear();
  for (const Text& url : urls) items_.push_back(Item{url, {}, false});
  if (items_.empty()) return;
  workers = std::clamp<size_t>(workers, 1, items_.size());
  // The items are handed out one at a time, so a worker that drew short
  // sounds takes more of them.
  auto next = std::make_shared<std::atomic<size_t>>(0);
  for (size_t w = 0; w < workers; ++w) {
    try {
      workers_.emplace_back([this, &streams, next] {
        for (size_t i = next->fetch_add(1); i < items_.size(); i = next->fetch_add(1)) {
          Item& item = items_[i];
          auto bytes = streams.ReadAllBytes(item.url);
          if (!bytes) continue;
          item.result.sound = DecodeOggVorbis(*bytes);
          item.result.bytes = std::move(*bytes);
        }
      });
    } catch (const std::system_error&) {
      // No more threads to be had: the workers that run take every item;
      // without any, nothing is prefetched and each URL is read when loaded.
      if (workers_.empty()) items_.clear();
      break;
    }
  }
}

void SoundPrefetch::Join() {
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

std::optional<SoundPrefetch::Result> SoundPrefetch::Take(const Text& url) {
  const auto it = std::find_if(items_.begin(), items_.end(),
                               [&](const Item& item) { return !item.taken && item.url == url; });
  if (it == items_.end()) return std::nullopt;
  Join();
  it->taken = true;
  return std::move(it->result);
}

size_t SoundPrefetch::UsableProcessors(size_t most) {
  cpu_set_t set;
  CPU_ZERO(&set);
  size_t count = 1;
  if (sched_getaffinity(0, sizeof set, &set) == 0) count = static_cast<size_t>(CPU_COUNT(&set));
  return std::clamp<size_t>(count, 1, std::max<size_t>(most, 1));
}

}  // namespace tralindo
