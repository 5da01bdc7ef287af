#include "platform/font.h"

#include "platform/stream_layer.h"

namespace tralindo {
std::shared_ptr<Font> LoadFontFromBytes(std::vector<uint8_t>, int32_t, int32_t) { return nullptr; }
std::shared_ptr<Font> LoadFontFromUrl(StreamLayer&, const Text&, int32_t, int32_t) { return nullptr; }
}  // namespace tralindo
