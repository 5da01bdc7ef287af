#include "platform/image.h"

#include "platform/stream_layer.h"

namespace tralindo {
Image::Image(int width, int height, std::vector<uint32_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba)) {}
std::shared_ptr<Image> DecodePng(const std::vector<uint8_t>&) { return nullptr; }
std::shared_ptr<Image> LoadImageFromUrl(StreamLayer&, const Text&, int32_t) { return nullptr; }
}  // namespace tralindo
