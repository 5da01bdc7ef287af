// Fuzz target: the stream layer over a zip archive held in memory. Every
// entry that the archive's central directory names is read as bytes and as
// whole text, directly and as an archive inside the archive.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime_error.h"
#include "platform/stream_layer.h"

namespace {

// Entry names from the central directory records of the bytes (at most a
// few), found the simple way so that broken archives still yield names.
std::vector<std::string> EntryNames(const uint8_t* data, size_t size) {
  std::vector<std::string> names;
  for (size_t i = 0; i + 46 <= size && names.size() < 4; ++i) {
    if (data[i] != 'P' || data[i + 1] != 'K' || data[i + 2] != 1 || data[i + 3] != 2) continue;
    const size_t length = data[i + 28] | (data[i + 29] << 8);
    if (i + 46 + length > size) break;
    names.emplace_back(reinterpret_cast<const char*>(data + i + 46), length);
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tralindo;
  StreamLayer streams;
  streams.RegisterIncbin(u"FUZZ.ZIP", data, size);
  std::vector<Text> urls = {u"zip::incbin::FUZZ.ZIP//Translation.Ini"};
  const std::vector<std::string> names = EntryNames(data, size);
  for (const std::string& name : names) {
    const Text entry = FromUtf8(name);
    urls.push_back(u"ZIP::Incbin::FUZZ.ZIP//" + entry);
    for (const std::string& inner : names) {
      urls.push_back(u"zip::zip::incbin::FUZZ.ZIP//" + entry + u"//" + FromUtf8(inner));
    }
  }
  for (const Text& url : urls) {
    const auto bytes = streams.ReadAllBytes(url);
    try {
      const Text text = streams.LoadWholeText(url);
      // Both ways of reading see the same entry.
      if (!bytes.has_value()) __builtin_trap();
    } catch (const RuntimeError&) {
      if (bytes.has_value()) __builtin_trap();
    }
  }
  return 0;
}
