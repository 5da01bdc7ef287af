// Fuzz target: the font loader over any bytes, and the glyphs the program's
// texts use rendered from whatever face it accepts.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto font = tralindo::LoadFontFromBytes(std::vector<uint8_t>(data, data + size), 16, 0);
  if (font == nullptr) return 0;
  (void)font->HeightPx();
  for (const char16_t ch : {u'A', u'g', u'|', u'\u00C4', u'\u010D', u'\u0158', u'\uFFFF'}) {
    const tralindo::Glyph& glyph = font->GlyphOf(ch);
    // Coverage for every pixel of the bitmap, no more, no less.
    if (glyph.width < 0 || glyph.height < 0 ||
        glyph.coverage.size() !=
            static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.height)) {
      __builtin_trap();
    }
  }
  return 0;
}
