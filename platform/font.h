// TrueType fonts rendered by FreeType at a pixel size.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/text.h"

namespace tralindo {

class StreamLayer;

// One rendered glyph: coverage 0..255 per pixel (FreeType's grayscale
// rendering with normal hinting), placed relative to the text's top-left
// corner and pen position.
struct Glyph {
  int width = 0;
  int height = 0;
  int left = 0;     // offset of the bitmap's left edge from the pen position
  int top = 0;      // offset of the bitmap's top edge from the text's top edge:
                    // the font's ascender (rounded up) minus the bitmap's top
                    // above the baseline (below 0 where a mark over a
                    // capital reaches above the ascender)
  int advance = 0;  // whole pixels the pen moves on (the hinted advance, rounded)
  std::vector<uint8_t> coverage;
};

class Font {
 public:
  virtual ~Font() = default;
  // The glyph of a character (rendered once, then cached); a character the
  // face lacks gets the face's missing-glyph shape.
  virtual const Glyph& GlyphOf(char16_t ch) const = 0;
  // Height of a line in whole pixels: ascender (rounded up) minus descender
  // (rounded down) of the size's metrics; the line gap is not included.
  virtual int HeightPx() const = 0;
};

// A font from the bytes of a TrueType file at a size in pixels; style 0 plain.
// Null when FreeType cannot read the bytes.
std::shared_ptr<Font> LoadFontFromBytes(std::vector<uint8_t> bytes, int32_t sizePx, int32_t style);
// Opens the URL through the stream layer and loads the font; null on failure.
std::shared_ptr<Font> LoadFontFromUrl(StreamLayer& streams, const Text& url, int32_t sizePx,
                                      int32_t style);

}  // namespace tralindo
