// The 2D drawing layer: a software back buffer of the window's size that the
// window presents, readable by tests without a window.
//
// Pixel rules (all coordinates are window pixels, x right, y down; the
// program sets no origin, rotation or scale, so the draw scale is 1). Sums of
// coordinates and sizes are formed in double precision from the float
// arguments, which keeps them exact for any coordinates a window can show.
// - FillRect(x, y, w, h) sets every pixel (px, py) whose centre
//   (px + 0.5, py + 0.5) lies in [x, x + w) x [y, y + h): columns
//   ceil(x - 0.5) .. ceil(x + w - 0.5) - 1, rows likewise. With whole numbers
//   it covers columns x .. x + w - 1 and rows y .. y + h - 1; (22, 132, 355.2,
//   36) covers columns 22 .. 376. A width or height of 0 or less draws nothing.
// - FillOval(x, y, w, h) sets every pixel whose centre lies inside or on the
//   ellipse inscribed in that rectangle: with a = w / 2, b = h / 2 and the
//   centre (cx, cy) = (x + a, y + b), the pixels with
//   ((px + 0.5 - cx) * b)^2 + ((py + 0.5 - cy) * a)^2 <= (a * b)^2. So the
//   oval lies inside the pixels FillRect would set and is symmetric about the
//   rectangle's centre lines. A width or height of 0 or less draws nothing.
// - DrawLineSegment(x1, y1, x2, y2, plotEnd) draws a one-pixel Bresenham line
//   from (floor x1, floor y1) = (ax, ay) to (floor x2, floor y2) = (bx, by).
//   Along the major axis (x when |bx - ax| >= |by - ay|, else y) every pixel
//   from the start to the end is set once; the other coordinate of step i is
//   the start's plus i * minor / major rounded to nearest, a half rounded away
//   from the start point (minor, major: the absolute differences). With
//   plotEnd 1 the end pixel is set too, with 0 it is left out (a line whose
//   two ends fall on one pixel then draws nothing). Lines are drawn solid.
// - DrawImageAt(image, x, y, frame) puts the image's top-left pixel at
//   (floor x, floor y); an image has one frame, which any frame number draws.
//   Each image channel is tinted by the draw colour, channel * colour / 255
//   truncated (a colour of 255 keeps it as it is), then, in blend mode 3,
//   blended by the pixel's alpha a: (source * a + destination * (255 - a)) /
//   255 rounded to nearest; alpha 255 sets the tinted colour, alpha 0 leaves
//   the pixel. In any other mode every pixel whose alpha is not 0 is set solid.
// - DrawTextAt(text, x, y): the pen starts at (floor x, floor y), the top of
//   the line; each character's glyph (font.h) is placed at (pen + left,
//   floor y + top), so the baseline lies the font's ascender below y, and the
//   pen then moves right by the glyph's advance. A glyph's coverage is its
//   alpha in the draw colour, blended as for images (coverage 255 gives the
//   draw colour exactly). Without a font nothing is drawn.
// - MeasureTextWidth: the sum of the glyphs' advances in whole pixels (no
//   kerning), so a text is as wide as its letters together; 0 without a font.
// - Colour components are clamped to 0 .. 255.
// - Everything outside the buffer is clipped.
// - Every drawing call (ClearBackBuffer, FillRect, FillOval, DrawLineSegment,
//   DrawImageAt, DrawTextAt, RestoreBaseLayer) changes Generation(); setting
//   colours, modes and fonts, measuring and reading do not.
//
// Damage: the buffer is divided into tiles of kTile by kTile pixels (the last
// column and row of tiles may be narrower). Every drawing call marks the
// tiles holding the pixels it may have written; Damage() lists the marks
// since the last ClearDamage(), so a window can copy only those tiles.
//
// The base layer: redraws that start from the same picture (the cleared
// buffer and what is drawn on it first, such as the screen header) save it
// once with SaveBaseLayer and later copy it back with RestoreBaseLayer, which
// copies only the tiles drawn over since the layer was laid. The result is
// the very picture that drawing it again would give, as long as the sources
// named in the LayerSources and the clear colour and blend mode are the same.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/text.h"

namespace tralindo {

class Image;
class Font;

// What a base layer was drawn from: the pictures and fonts by identity (a
// picture that was replaced never counts as the same, even when the new one
// lands at the old one's address) and the texts.
class LayerSources {
 public:
  LayerSources& Add(const std::shared_ptr<const void>& object);
  LayerSources& Add(const Text& text);
  // True when every object is the same live object and every text is equal.
  bool SameAs(const LayerSources& other) const;

 private:
  // One source, an object or a text, in the order they were added.
  struct Held {
    bool isText = false;
    const void* address = nullptr;
    std::weak_ptr<const void> object;
    Text text;
  };
  std::vector<Held> held_;
};

class Canvas {
 public:
  static constexpr int kWidth = 660;
  static constexpr int kHeight = 760;
  static constexpr int kTile = 16;

  explicit Canvas(int width = kWidth, int height = kHeight);

  void SetClearColour(int r, int g, int b);
  // Fills the whole buffer with the clear colour.
  void ClearBackBuffer();
  // Colour for everything drawn afterwards; it tints images and text too.
  void SetDrawColour(int r, int g, int b);
  // 3: alpha blending (source * alpha + destination * (1 - alpha)); any other
  // mode draws images and text solid where their alpha is not 0.
  void SetBlendMode(int mode);
  void FillRect(float x, float y, float width, float height);
  void FillOval(float x, float y, float width, float height);
  void DrawLineSegment(float x1, float y1, float x2, float y2, int plotEnd);
  void DrawImageAt(const Image* image, float x, float y, int frame);
  void SelectFont(const Font* font);
  const Font* SelectedFont() const { return font_; }
  void DrawTextAt(const Text& text, float x, float y);
  int MeasureTextWidth(const Text& text) const;
  // Height of the current font's line in pixels; 0 without a font.
  int FontHeightPx() const;
  void GetDrawScale(float& scaleX, float& scaleY) const;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // 0x00RRGGBB of a pixel; 0 outside the buffer.
  uint32_t PixelAt(int x, int y) const;
  // Row-major 0x00RRGGBB pixels, Width() * Height() of them.
  const std::vector<uint32_t>& Pixels() const { return pixels_; }
  // Changes whenever a drawing operation may have changed a pixel, so a
  // window can skip presenting an unchanged buffer again.
  uint64_t Generation() const { return generation_; }
  // Writes the buffer as a PNG file (for looking at what was drawn).
  bool SavePng(const std::string& path) const;

  // Tiles per row and per column of the damage marks.
  int TileColumns() const { return tileColumns_; }
  int TileRows() const { return tileRows_; }
  // One byte per tile, row-major: nonzero when drawing may have changed a
  // pixel of the tile since the last ClearDamage().
  const std::vector<uint8_t>& Damage() const { return damage_; }
  void ClearDamage();

  // Keeps a copy of the buffer as the base layer made from `sources` (under
  // the current clear colour and blend mode).
  void SaveBaseLayer(const LayerSources& sources);
  // Copies the base layer back when it was made from the same sources, clear
  // colour and blend mode, and returns true; otherwise changes nothing and
  // returns false. The drawing colour and font are left as they are.
  bool RestoreBaseLayer(const LayerSources& sources);
  // How many pixels the restores copied so far (for benchmarks).
  int64_t RestoredPixels() const { return restoredPixels_; }

 private:
  // Marks the tiles of the pixels [x0, x1) x [y0, y1), which lie in the buffer.
  void MarkDrawn(long long x0, long long y0, long long x1, long long y1);
  void MarkAll();

  int width_;
  int height_;
  std::vector<uint32_t> pixels_;
  int tileColumns_;
  int tileRows_;
  std::vector<uint8_t> damage_;     // drawn since the last ClearDamage
  std::vector<uint8_t> overLayer_;  // drawn since the base layer was laid
  std::vector<uint32_t> layer_;
  LayerSources layerSources_;
  uint32_t layerClear_ = 0;
  int layerBlendMode_ = 0;
  bool hasLayer_ = false;
  int64_t restoredPixels_ = 0;
  uint32_t clear_ = 0;
  int r_ = 255, g_ = 255, b_ = 255;
  int blendMode_ = 0;
  const Font* font_ = nullptr;
  uint64_t generation_ = 0;
};

// Packs a colour as PixelAt returns it.
constexpr uint32_t Rgb(int r, int g, int b) {
  return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
         static_cast<uint32_t>(b);
}

}  // namespace tralindo
