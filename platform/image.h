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

// The largest picture decoded: a side of 8192 pixels and 32 Mi pixels in all
// (8192 by 4096; 256 MiB while it decodes). Pictures are drawn unscaled in a
// window of 660 by 760 pixels, so this leaves room for any picture made for
// it and even for a photograph of 32 megapixels. A larger size is refused as
// the header declares it, before anything is allocated: a header of a few
// bytes could otherwise ask for gigabytes.
constexpr int kMaxImageSide = 8192;
constexpr int64_t kMaxImagePixels = int64_t{8192} * 4096;

// Decodes a PNG held in memory; null when the bytes are no PNG or declare a
// size beyond kMaxImageSide or kMaxImagePixels.
std::shared_ptr<Image> DecodePng(const std::vector<uint8_t>& bytes);
// Opens the URL through the stream layer and decodes it; null on failure.
// flags -1: the drawing layer's default image flags.
std::shared_ptr<Image> LoadImageFromUrl(StreamLayer& streams, const Text& url, int32_t flags);

}  // namespace tralindo
