#include "platform/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

#include "platform/stream_layer.h"

namespace tralindo {

namespace {

// Whole pixels of a 26.6 fixed-point value, rounded up or down.
long CeilPixels(FT_Pos v) { return (v + 63) >> 6; }
long FloorPixels(FT_Pos v) { return v >> 6; }
long RoundPixels(FT_Pos v) { return (v + 32) >> 6; }

// One face at one pixel size. Each font owns its FreeType library instance,
// so fonts are independent of each other; the file's bytes, which fonts of
// one file share, stay alive for the face's lifetime, as FT_New_Memory_Face
// requires.
class FreeTypeFont : public Font {
 public:
  ~FreeTypeFont() override {
    if (face_ != nullptr) FT_Done_Face(face_);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }

  bool Open(std::shared_ptr<const std::vector<uint8_t>> bytes, int32_t sizePx) {
    bytes_ = std::move(bytes);
    if (bytes_ == nullptr || bytes_->empty() || sizePx <= 0) return false;
    if (FT_Init_FreeType(&library_) != 0) {
      library_ = nullptr;
      return false;
    }
    if (FT_New_Memory_Face(library_, bytes_->data(), static_cast<FT_Long>(bytes_->size()), 0,
                           &face_) != 0) {
      face_ = nullptr;
      return false;
    }
    if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(sizePx)) != 0) return false;
    ascender_ = static_cast<int>(CeilPixels(face_->size->metrics.ascender));
    const int descender = static_cast<int>(FloorPixels(face_->size->metrics.descender));
    height_ = ascender_ - descender;
    return true;
  }

  const Glyph& GlyphOf(char16_t ch) const override {
    const auto found = cache_.find(ch);
    if (found != cache_.end()) return found->second;
    return cache_.emplace(ch, Render(ch)).first->second;
  }

  int HeightPx() const override { return height_; }

 private:
  // Renders the character with normal hinting into 8-bit coverage. A
  // character the face lacks gets the face's missing-glyph shape (index 0).
  Glyph Render(char16_t ch) const {
    Glyph glyph;
    const FT_UInt index = FT_Get_Char_Index(face_, ch);
    if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER) != 0) return glyph;
    const FT_GlyphSlot slot = face_->glyph;
    glyph.advance = static_cast<int>(RoundPixels(slot->advance.x));
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.left = slot->bitmap_left;
    glyph.top = ascender_ - slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.coverage.assign(static_cast<size_t>(glyph.width) * glyph.height, 0);
    const int pitch = bitmap.pitch;
    for (int y = 0; y < glyph.height; ++y) {
      // A negative pitch means the rows are stored bottom-up.
      const unsigned char* row =
          pitch >= 0 ? bitmap.buffer + static_cast<ptrdiff_t>(y) * pitch
                     : bitmap.buffer + static_cast<ptrdiff_t>(glyph.height - 1 - y) * -pitch;
      uint8_t* out = glyph.coverage.data() + static_cast<size_t>(y) * glyph.width;
      for (int x = 0; x < glyph.width; ++x) {
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
          out[x] = (row[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
          const int levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
          out[x] = static_cast<uint8_t>(levels == 255 ? row[x] : row[x] * 255 / levels);
        }
      }
    }
    return glyph;
  }

  std::shared_ptr<const std::vector<uint8_t>> bytes_;
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  int ascender_ = 0;
  int height_ = 0;
  mutable std::unordered_map<char16_t, Glyph> cache_;
};

std::shared_ptr<Font> OpenFont(std::shared_ptr<const std::vector<uint8_t>> bytes, int32_t sizePx) {
  auto font = std::make_shared<FreeTypeFont>();
  if (!font->Open(std::move(bytes), sizePx)) return nullptr;
  return font;
}

}  // namespace

std::shared_ptr<Font> LoadFontFromBytes(std::vector<uint8_t> bytes, int32_t sizePx,
                                        int32_t /*style*/) {
  return OpenFont(std::make_shared<const std::vector<uint8_t>>(std::move(bytes)), sizePx);
}

std::shared_ptr<Font> LoadFontFromUrl(StreamLayer& streams, const Text& url, int32_t sizePx,
                                      int32_t /*style*/) {
  // The fonts of one file at several sizes share its bytes (the program
  // loads "arial.ttf" at three sizes), as long as one of them lives.
  static std::map<std::pair<const StreamLayer*, Text>, std::weak_ptr<const std::vector<uint8_t>>>
      shared;
  auto& entry = shared[{&streams, url}];
  auto bytes = entry.lock();
  if (bytes == nullptr) {
    auto read = streams.ReadAllBytes(url);
    if (!read) return nullptr;
    bytes = std::make_shared<const std::vector<uint8_t>>(std::move(*read));
    entry = bytes;
  }
  return OpenFont(std::move(bytes), sizePx);
}

}  // namespace tralindo
