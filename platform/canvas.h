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
//   DrawImageAt, DrawTextAt) changes Generation(); setting colours, modes and
//   fonts, measuring and reading do not.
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
