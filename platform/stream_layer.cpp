#include "platform/stream_layer.h"

#include "platform/runtime_error.h"

namespace tralindo {
void StreamLayer::RegisterIncbin(const Text& name, const uint8_t* start, size_t length) {
  incbins_[name] = {start, length};
}
std::optional<std::vector<uint8_t>> StreamLayer::ReadAllBytes(const Text&) { return std::nullopt; }
Text StreamLayer::LoadWholeText(const Text&) { throw RuntimeError("Error reading from stream"); }
int32_t StreamLayer::CopyFileByUrl(const Text&, const Text&, uint32_t) { return 0; }
}  // namespace tralindo
