// The 2D drawing layer: a software back buffer of the window's size that the
// window presents, readable by tests without a window.
//
// Pixel rules (all coordinates are window pixels, x right, y down; the
// program sets no origin, rotation or scale, so the draw scale is 1):
// - FillRect(x, y, w, h) sets every pixel (px, py) whose centre
//   (px + 0.5, py + 0.5) lies in [x, x + w) x [y, y + h). With whole numbers it
//   covers columns x .. x + w - 1 and rows y .. y + h - 1; a width or height of
//   0 or less draws nothing.
// - FillOval(x, y, w, h) sets every pixel whose centre lies inside or on the
//   ellipse inscribed in that rectangle.
// - DrawLineSegment(x1, y1, x2, y2, plotEnd) draws a one-pixel Bresenham line
//   from (floor x1, floor y1) to (floor x2, floor y2); with plotEnd 1 the end
//   pixel is set too, with 0 it is left out.
// - DrawImageAt(image, x, y, frame) puts the image's top-left pixel at
//   (floor x, floor y). Each image pixel is tinted by the draw colour
//   (channel * colour / 255) and blended by its alpha in blend mode 3.
// - DrawTextAt(text, x, y): the text's top-left corner (the top of the line,
//   ascender above the baseline) at (floor x, floor y); each glyph's coverage
//   is its alpha, in the draw colour. The pen moves by each glyph's advance.
// - MeasureTextWidth: the sum of the glyphs' advances in whole pixels.
// - Everything outside the buffer is clipped.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/text.h"

namespace tralindo {

class Image;
class Font;

class Canvas {
 public:
  static constexpr int kWidth = 660;
  static constexpr int kHeight = 760;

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

 private:
  int width_;
  int height_;
  std::vector<uint32_t> pixels_;
  uint32_t clear_ = 0;
  int r_ = 255, g_ = 255, b_ = 255;
  int blendMode_ = 0;
  const Font* font_ = nullptr;
  uint64_t generation_ = 0;
};

// Packs a colour as PixelAt returns it.
constexpr uint32_t Rgb(int r, int g, int b) {
  return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

}  // namespace tralindo
