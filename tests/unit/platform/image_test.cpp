// PNG decoding: every colour type becomes straight 8-bit RGBA.
#include "platform/image.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/stream_layer.h"

namespace tralindo {
namespace {

// What a test PNG holds: its header fields, raw rows as libpng takes them,
// and the optional palette and transparency chunks.
struct PngLayout {
  int width = 1;
  int height = 1;
  int colourType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<std::vector<uint8_t>> rows;
  std::vector<png_color> palette;
  std::vector<uint8_t> paletteAlpha;  // tRNS of a palette image
  bool hasColourKey = false;          // tRNS of a grey or RGB image
  png_color_16 colourKey{};
};

// libpng's write callback: the io pointer is the vector registered in EncodePng, so each piece of
// output libpng emits is appended in the order written.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// The output goes straight into memory, so there is nothing to flush.
void Flush(png_structp) {}

// Builds a PNG in memory from a layout; each row must already hold the bytes its width, bit depth
// and colour type need, because libpng reads them through plain pointers.
std::vector<uint8_t> EncodePng(const PngLayout& layout) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // A libpng error long-jumps back here; the empty result is what the tests check with
  // ASSERT_FALSE(bytes.empty()).
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng could not write the test picture";
    return {};
  }
  png_set_write_fn(png, &out, AppendBytes, Flush);
  png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colourType,
               layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!layout.palette.empty())
    png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
  if (!layout.paletteAlpha.empty())
    png_set_tRNS(png, info, layout.paletteAlpha.data(),
                 static_cast<int>(layout.paletteAlpha.size()), nullptr);
  // For an RGB image only the red, green and blue fields of the key are used; a grey image would
  // use its grey field.
  if (layout.hasColourKey) png_set_tRNS(png, info, nullptr, 0, &layout.colourKey);
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  for (const auto& row : layout.rows) rows.push_back(const_cast<png_bytep>(row.data()));
  // Rows are given whole even when interlaced: png_write_image takes every pass from the same full
  // rows.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Packs alpha into the top byte, e.g. Argb(40, 10, 20, 30) = 0x280A141E, the form in which decoded
// pixels are compared.
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

struct DecodeCase {
  const char* name;
  PngLayout layout;
  std::vector<uint32_t> expected;  // row-major
};

class DecodePngTest : public ::testing::TestWithParam<DecodeCase> {};

// Encodes each case, decodes it again and compares the pixels one by one, printing a mismatch in
// hex.
TEST_P(DecodePngTest, GivesStraightEightBitArgb) {
  const DecodeCase& c = GetParam();
  const auto bytes = EncodePng(c.layout);
  ASSERT_FALSE(bytes.empty());
  const auto image = DecodePng(bytes);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Width(), c.layout.width);
  EXPECT_EQ(image->Height(), c.layout.height);
  ASSERT_EQ(image->Pixels().size(), c.expected.size());
  for (size_t i = 0; i < c.expected.size(); ++i)
    EXPECT_EQ(image->Pixels()[i], c.expected[i])
        << "pixel " << i << std::hex << " got 0x" << image->Pixels()[i];
}

PngLayout Spec(int w, int h, int type, int depth, std::vector<std::vector<uint8_t>> rows) {
  PngLayout s;
  s.width = w;
  s.height = h;
  s.colourType = type;
  s.bitDepth = depth;
  s.rows = std::move(rows);
  return s;
}

PngLayout Palette4WithAlpha() {
  // Four-bit indices are packed high nibble first: 0x01 gives indices 0 and 1, 0x20 gives 2, and
  // its low nibble is row padding.
  PngLayout s = Spec(3, 1, PNG_COLOR_TYPE_PALETTE, 4, {{0x01, 0x20}});  // indices 0, 1, 2
  s.palette = {{10, 20, 30}, {1, 2, 3}, {200, 100, 50}};
  s.paletteAlpha = {255, 99};  // index 2 has no entry: opaque
  return s;
}

PngLayout RgbWithColourKey() {
  // The second pixel (8, 9, 10) equals the colour key and so decodes with alpha 0; the first does
  // not and stays opaque.
  PngLayout s = Spec(2, 1, PNG_COLOR_TYPE_RGB, 8, {{5, 6, 7, 8, 9, 10}});
  s.hasColourKey = true;
  s.colourKey.red = 8;
  s.colourKey.green = 9;
  s.colourKey.blue = 10;
  return s;
}

// 9 by 9 is larger than Adam7's 8 by 8 tile, so the passes reach past the first tile; x * 20 is at
// most 160 and still fits a byte.
PngLayout InterlacedRgba() {
  PngLayout s;
  s.width = 9;
  s.height = 9;
  s.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
  s.interlaced = true;
  for (int y = 0; y < 9; ++y) {
    std::vector<uint8_t> row;
    for (int x = 0; x < 9; ++x)
      row.insert(row.end(), {uint8_t(x * 20), uint8_t(y * 20), 7, uint8_t(x + y)});
    s.rows.push_back(row);
  }
  return s;
}

std::vector<uint32_t> InterlacedExpected() {
  std::vector<uint32_t> v;
  for (uint32_t y = 0; y < 9; ++y)
    for (uint32_t x = 0; x < 9; ++x) v.push_back(Argb(x + y, x * 20, y * 20, 7));
  return v;
}

// 16-bit samples are big-endian and only their high bytes survive: 0x1234 gives 0x12. One-bit grey
// 0xA0 is 1010 0000, so the pixels are white, black, white.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodePngTest,
    ::testing::Values(
        DecodeCase{"rgba",
                   Spec(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {{10, 20, 30, 40, 255, 0, 128, 0}}),
                   {Argb(40, 10, 20, 30), Argb(0, 255, 0, 128)}},
        DecodeCase{"rgb_gets_opaque_alpha",
                   Spec(1, 2, PNG_COLOR_TYPE_RGB, 8, {{10, 20, 30}, {1, 2, 3}}),
                   {Argb(255, 10, 20, 30), Argb(255, 1, 2, 3)}},
        DecodeCase{"grey",
                   Spec(2, 1, PNG_COLOR_TYPE_GRAY, 8, {{77, 200}}),
                   {Argb(255, 77, 77, 77), Argb(255, 200, 200, 200)}},
        DecodeCase{"grey_alpha",
                   Spec(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{77, 128}}),
                   {Argb(128, 77, 77, 77)}},
        DecodeCase{"grey_one_bit",
                   Spec(3, 1, PNG_COLOR_TYPE_GRAY, 1, {{0xA0}}),
                   {Argb(255, 255, 255, 255), Argb(255, 0, 0, 0), Argb(255, 255, 255, 255)}},
        DecodeCase{"palette_with_transparency",
                   Palette4WithAlpha(),
                   {Argb(255, 10, 20, 30), Argb(99, 1, 2, 3), Argb(255, 200, 100, 50)}},
        DecodeCase{"rgb_colour_key", RgbWithColourKey(), {Argb(255, 5, 6, 7), Argb(0, 8, 9, 10)}},
        DecodeCase{"rgb_16_bit_keeps_high_bytes",
                   Spec(1, 1, PNG_COLOR_TYPE_RGB, 16, {{0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00}}),
                   {Argb(255, 0x12, 0xAB, 0xFF)}},
        DecodeCase{"rgba_16_bit",
                   Spec(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {{1, 2, 3, 4, 5, 6, 0x80, 0xFF}}),
                   {Argb(0x80, 1, 3, 5)}},
        DecodeCase{"interlaced", InterlacedRgba(), InterlacedExpected()}),
    [](const auto& info) { return std::string(info.param.name); });

// The good picture is 4 by 4 RGB, so each row holds 12 bytes; it must decode first, so that each
// refusal below comes from the damage alone.
TEST(DecodePngErrors, BytesThatAreNoWholePngGiveNull) {
  const auto good =
      EncodePng(Spec(4, 4, PNG_COLOR_TYPE_RGB, 8,
                     std::vector<std::vector<uint8_t>>(4, std::vector<uint8_t>(12, 9))));
  ASSERT_NE(DecodePng(good), nullptr);
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> bad = {
      {"empty", {}},
      {"signature_only", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
      {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
      {"not_png", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& [name, bytes] : bad) EXPECT_EQ(DecodePng(bytes), nullptr) << name;
  auto corrupt = good;
  corrupt[20] ^= 0xFF;  // inside the header chunk: its checksum no longer matches
  EXPECT_EQ(DecodePng(corrupt), nullptr);
}

// A picture of one-bit grey: cheap to make and to store at any size.
PngLayout OneBitGrey(int width, int height, uint8_t bits) {
  // A row takes (width + 7) / 8 bytes, e.g. 2 for width 9, so even a picture as wide as the bound
  // stays small once encoded.
  return Spec(width, height, PNG_COLOR_TYPE_GRAY, 1,
              std::vector<std::vector<uint8_t>>(static_cast<size_t>(height),
                                                std::vector<uint8_t>((width + 7) / 8, bits)));
}

// The bytes of a PNG with its header's size replaced, the header's checksum
// made right again: a file of a few dozen bytes that claims any size.
std::vector<uint8_t> WithDeclaredSize(std::vector<uint8_t> png, uint32_t width, uint32_t height) {
  // Signature (8), then the header chunk: length (4), "IHDR", width, height, ...
  constexpr size_t kType = 12, kData = 16, kDataLength = 13;
  // Writes width and height big-endian, e.g. 16384 = 0x00004000 becomes 00 00 40 00.
  for (int i = 0; i < 4; ++i) {
    png[kData + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
    png[kData + 4 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
  }
  // A PNG chunk's CRC covers its type and data but not its length, hence 4 + 13 bytes from offset
  // 12; the result is stored just after the data at offset 29.
  const uLong crc = crc32(0, png.data() + kType, 4 + kDataLength);
  for (int i = 0; i < 4; ++i)
    png[kData + kDataLength + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  return png;
}

TEST(DecodePngSize, PicturesUpToTheBoundDecode) {
  // One picture for each orientation, both exactly at the side bound.
  for (const auto& [width, height] : {std::pair{kMaxImageSide, 1}, std::pair{1, kMaxImageSide}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const auto image = DecodePng(EncodePng(OneBitGrey(width, height, 0xFF)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), width);
    EXPECT_EQ(image->Height(), height);
    // Checking the last pixel shows the whole size was filled.
    EXPECT_EQ(image->Pixels().back(), Argb(255, 255, 255, 255));
  }
}

// Sizes beyond the bound are refused as declared, even when every pixel is
// there: a whole picture of that size would take its memory and time, and
// a bare header claiming it would be given that memory before it fails.
TEST(DecodePngSize, PicturesBeyondTheBoundAreRefused) {
  // The most full-width rows whose pixel count stays within kMaxImagePixels; by integer division,
  // one more row exceeds it.
  constexpr int kRowsAtMost = static_cast<int>(kMaxImagePixels / kMaxImageSide);
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> beyond = {
      {"wider_than_a_side", EncodePng(OneBitGrey(kMaxImageSide + 1, 1, 0xFF))},
      {"taller_than_a_side", EncodePng(OneBitGrey(1, kMaxImageSide + 1, 0xFF))},
      {"more_pixels_than_in_all", EncodePng(OneBitGrey(kMaxImageSide, kRowsAtMost + 1, 0xFF))},
      {"bare_header_of_16384_by_16384",
       WithDeclaredSize(EncodePng(OneBitGrey(1, 1, 0)), 16384, 16384)},
      {"bare_header_of_the_largest_png_size",
       WithDeclaredSize(EncodePng(OneBitGrey(1, 1, 0)), 0x7FFFFFFF, 0x7FFFFFFF)},
  };
  for (const auto& [name, bytes] : beyond) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(DecodePng(bytes), nullptr);
  }
  // The header's checksum is made right: declaring the size it had, the
  // picture decodes.
  const auto small = WithDeclaredSize(EncodePng(OneBitGrey(1, 1, 0)), 1, 1);
  EXPECT_NE(DecodePng(small), nullptr);
}

TEST(LoadImageFromUrl, ReadsThroughTheStreamLayer) {
  const auto bytes = EncodePng(Spec(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {{9, 8, 7, 6}}));
  // The process id in the name keeps concurrent runs from sharing one file.
  const std::string path =
      ::testing::TempDir() + "/image_test_" + std::to_string(::getpid()) + ".png";
  {
    // The inner block closes the stream, so every byte is written before the layer reads the file.
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  StreamLayer streams;
  const auto image = LoadImageFromUrl(streams, FromUtf8(path), -1);
  // The file is removed before the assertions, so a failure does not leave it behind.
  std::remove(path.c_str());
  ASSERT_NE(image, nullptr);
  // RGBA bytes 9, 8, 7, 6 arrive with alpha 6 in the top byte.
  EXPECT_EQ(image->Pixels(), std::vector<uint32_t>{Argb(6, 9, 8, 7)});
  EXPECT_EQ(LoadImageFromUrl(streams, FromUtf8(path), -1), nullptr);  // gone now
}

}  // namespace
}  // namespace tralindo
