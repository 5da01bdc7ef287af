#include "platform/image.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "platform/stream_layer.h"

namespace tralindo {

namespace {

struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t offset;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (length > reader->size - reader->offset) png_error(png, "PNG data ends early");
  std::memcpy(out, reader->data + reader->offset, length);
  reader->offset += length;
}

// A picture that does not decode is reported by the null result alone, so
// libpng's messages are not printed: errors jump back to ReadPixels, and
// warnings are dropped.
[[noreturn]] void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

// Reads the picture into rgba (4 bytes a pixel, R G B A). libpng reports
// errors by a long jump back here; every buffer belongs to the caller, so the
// jump leaves nothing of this frame to release but libpng's own structures.
// Palette, grey and low bit depths expand to 8-bit RGB, transparency chunks
// become alpha, 16-bit channels keep their high byte, and a missing alpha
// channel is filled with 255.
bool ReadPixels(const std::vector<uint8_t>& bytes, std::vector<png_byte>& rgba,
                std::vector<png_bytep>& rows, png_uint_32& width, png_uint_32& height) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, IgnoreWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  MemoryReader reader{bytes.data(), bytes.size(), 0};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, ReadFromMemory);
  png_read_info(png, info);
  width = png_get_image_width(png, info);
  height = png_get_image_height(png, info);
  // Refused by the size the header declares, before any pixel is allocated.
  if (width == 0 || height == 0 || width > static_cast<png_uint_32>(kMaxImageSide) ||
      height > static_cast<png_uint_32>(kMaxImageSide) ||
      static_cast<int64_t>(width) * height > kMaxImagePixels) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  const int colourType = png_get_color_type(png, info);
  const int bitDepth = png_get_bit_depth(png, info);
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (bitDepth == 16) png_set_strip_16(png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  rgba.resize(static_cast<size_t>(width) * height * 4);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y)
    rows[y] = rgba.data() + static_cast<size_t>(y) * width * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

std::shared_ptr<Image> Decode(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return nullptr;
  std::vector<png_byte> rgba;
  std::vector<png_bytep> rows;
  png_uint_32 width = 0, height = 0;
  if (!ReadPixels(bytes, rgba, rows, width, height)) return nullptr;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const png_byte* p = rgba.data() + 4 * i;
    pixels[i] = (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[0]) << 16) |
                (static_cast<uint32_t>(p[1]) << 8) | static_cast<uint32_t>(p[2]);
  }
  return std::make_shared<Image>(static_cast<int>(width), static_cast<int>(height),
                                 std::move(pixels));
}

}  // namespace

Image::Image(int width, int height, std::vector<uint32_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba)) {}

std::shared_ptr<Image> DecodePng(const std::vector<uint8_t>& bytes) { return Decode(bytes); }

std::shared_ptr<Image> LoadImageFromUrl(StreamLayer& streams, const Text& url, int32_t /*flags*/) {
  const auto bytes = streams.ReadAllBytes(url);
  if (!bytes) return nullptr;
  return DecodePng(*bytes);
}

}  // namespace tralindo
