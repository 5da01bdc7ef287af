// Decoded pictures (PNG through libpng), kept with their alpha channel.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/text.h"

namespace tralindo {

class StreamLayer;

class Image {
 public:
  Image(int width, int height, std::vector<uint32_t> rgba);
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Row-major pixels, each 0xAARRGGBB with straight (not premultiplied) alpha.
  const std::vector<uint32_t>& Pixels() const { return pixels_; }

 private:
  int width_;
  int height_;
  std::vector<uint32_t> pixels_;
};

// Decodes a PNG held in memory; null when the bytes are no PNG.
std::shared_ptr<Image> DecodePng(const std::vector<uint8_t>& bytes);
// Opens the URL through the stream layer and decodes it; null on failure.
// flags -1: the drawing layer's default image flags.
std::shared_ptr<Image> LoadImageFromUrl(StreamLayer& streams, const Text& url, int32_t flags);

}  // namespace tralindo
