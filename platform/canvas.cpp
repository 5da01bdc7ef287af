/*
 * Draws filled rectangles, filled ovals, lines, images and text into an in-memory buffer of 32-bit
 * pixels, and writes that buffer as a PNG through libpng's simplified API. Two flag arrays, one
 * entry per kTile-square tile, record where drawing landed: damage_ covers changes since
 * ClearDamage, and overLayer_ covers changes since SaveBaseLayer. SaveBaseLayer takes a snapshot
 * of the pixels together with a LayerSources description. RestoreBaseLayer copies back only the
 * tiles drawn over since then, and only when it is given equal sources and the clear colour and
 * blend mode are unchanged. Every drawing call increments generation_, even one that draws
 * nothing.
 */
#include "platform/canvas.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/font.h"
#include "platform/image.h"

namespace tralindo {

namespace {

// Coordinates further out than this are clamped before they become integers;
// everything there is far outside any buffer, and the clamp keeps the integer
// arithmetic below free of overflow.
constexpr double kCoordinateLimit = 1 << 28;

double Clamp(double v) {
  // A NaN coordinate becomes the far negative limit, so whatever depends on it ends up clipped
  // away instead of reaching undefined integer conversions.
  if (std::isnan(v)) return -kCoordinateLimit;
  return std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
}

// After the clamp the value lies within ±2^28 and fits an int. Flooring, not truncation, is used,
// so -0.5 gives -1, not 0.
int FloorToInt(float v) { return static_cast<int>(std::floor(Clamp(v))); }

// Out-of-range channel values saturate, for example 300 to 255 and -4 to 0.
int ClampChannel(int c) { return std::clamp(c, 0, 255); }

// The pixels p whose centre p + 0.5 lies in [start, start + length), clipped
// to [0, limit): the half-open range [lo, hi). False when it is empty.
bool CentreSpan(double start, double length, int limit, int& lo, int& hi) {
  if (!(length > 0.0)) return false;  // also false for NaN
  const double s = Clamp(start);
  const double e = Clamp(start + length);
  // For example, start 1.2 and length 2 give s 1.2 and e 3.2, so lo = ceil(0.7) = 1 and hi =
  // ceil(2.7) = 3. That selects pixels 1 and 2, whose centres 1.5 and 2.5 lie in [1.2, 3.2).
  lo = std::max(0, static_cast<int>(std::ceil(s - 0.5)));
  hi = std::min(limit, static_cast<int>(std::ceil(e - 0.5)));
  return lo < hi;
}

// Blends one channel: (source * alpha + destination * (255 - alpha)) / 255,
// rounded to the nearest integer.
inline uint32_t BlendChannel(uint32_t s, uint32_t d, uint32_t a) {
  // The +127 rounds the quotient to the nearest integer. Alpha 255 returns s exactly and alpha 0
  // returns d exactly.
  return (s * a + d * (255 - a) + 127) / 255;
}

inline uint32_t BlendPixel(uint32_t src, uint32_t dst, uint32_t a) {
  const uint32_t r = BlendChannel((src >> 16) & 255, (dst >> 16) & 255, a);
  const uint32_t g = BlendChannel((src >> 8) & 255, (dst >> 8) & 255, a);
  const uint32_t b = BlendChannel(src & 255, dst & 255, a);
  // The top byte of the result is always 0, so any alpha in either input is dropped.
  return (r << 16) | (g << 8) | b;
}

}  // namespace

LayerSources& LayerSources::Add(const std::shared_ptr<const void>& object) {
  // Keeps both the object's address and a reference that SameAs later checks for expiry. Entries
  // are compared by position, so the order of Add calls matters.
  held_.push_back(Held{false, object.get(), object, {}});
  return *this;
}

LayerSources& LayerSources::Add(const Text& text) {
  held_.push_back(Held{true, nullptr, {}, text});
  return *this;
}

// Two descriptions match only entry by entry and in the same order. Texts compare by value, and
// two null objects count as equal.
bool LayerSources::SameAs(const LayerSources& other) const {
  if (held_.size() != other.held_.size()) return false;
  for (size_t i = 0; i < held_.size(); ++i) {
    const Held& a = held_[i];
    const Held& b = other.held_[i];
    if (a.isText != b.isText) return false;
    if (a.isText) {
      if (a.text != b.text) return false;
      continue;
    }
    if (a.address != b.address) return false;
    if (a.address == nullptr) continue;
    // Two objects at one address are the same one only while both holders
    // still see it alive; a replaced object has expired for the old holder.
    if (a.object.expired() || b.object.expired()) return false;
  }
  return true;
}

// Negative sizes give an empty canvas. Tile counts round up, so a width of kTile + 1 needs two
// tile columns. Both flag arrays start fully set, so before any save or clear every tile counts as
// changed.
Canvas::Canvas(int width, int height)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0),
      tileColumns_((width_ + kTile - 1) / kTile),
      tileRows_((height_ + kTile - 1) / kTile),
      damage_(static_cast<size_t>(tileColumns_) * static_cast<size_t>(tileRows_), 1),
      overLayer_(damage_.size(), 1) {}

void Canvas::MarkDrawn(long long x0, long long y0, long long x1, long long y1) {
  // The box is half-open in pixels and must already be clipped to the buffer. The last covered
  // tile comes from x1 - 1, so a box ending exactly on a tile edge does not spill into the next
  // tile.
  if (x0 >= x1 || y0 >= y1) return;
  const auto tx0 = static_cast<int>(x0 / kTile), tx1 = static_cast<int>((x1 - 1) / kTile);
  const auto ty0 = static_cast<int>(y0 / kTile), ty1 = static_cast<int>((y1 - 1) / kTile);
  for (int ty = ty0; ty <= ty1; ++ty) {
    const size_t row = static_cast<size_t>(ty) * static_cast<size_t>(tileColumns_);
    std::fill(damage_.begin() + row + tx0, damage_.begin() + row + tx1 + 1, 1);
    std::fill(overLayer_.begin() + row + tx0, overLayer_.begin() + row + tx1 + 1, 1);
  }
}

void Canvas::MarkAll() {
  std::fill(damage_.begin(), damage_.end(), 1);
  std::fill(overLayer_.begin(), overLayer_.end(), 1);
}

// Only damage_ is reset; overLayer_ keeps its marks so that a later restore still knows which
// tiles to copy back.
void Canvas::ClearDamage() { std::fill(damage_.begin(), damage_.end(), 0); }

void Canvas::SaveBaseLayer(const LayerSources& sources) {
  // The snapshot is taken after drawing, and overLayer_ is zeroed so that only later drawing marks
  // tiles for restoring.
  layer_ = pixels_;
  layerSources_ = sources;
  layerClear_ = clear_;
  layerBlendMode_ = blendMode_;
  hasLayer_ = true;
  std::fill(overLayer_.begin(), overLayer_.end(), 0);
}

bool Canvas::RestoreBaseLayer(const LayerSources& sources) {
  if (!hasLayer_ || layerClear_ != clear_ || layerBlendMode_ != blendMode_ ||
      !layerSources_.SameAs(sources)) {
    // A mismatch leaves the pixels untouched, so the caller has to redraw the base from scratch.
    return false;
  }
  ++generation_;
  // Only the tiles drawn over since the layer was laid differ from it; each
  // run of such tiles in a row of tiles is copied back as one block.
  for (int ty = 0; ty < tileRows_; ++ty) {
    const int y0 = ty * kTile;
    const int y1 = std::min(height_, y0 + kTile);
    uint8_t* marks =
        overLayer_.data() + static_cast<size_t>(ty) * static_cast<size_t>(tileColumns_);
    uint8_t* damage = damage_.data() + static_cast<size_t>(ty) * static_cast<size_t>(tileColumns_);
    for (int tx = 0; tx < tileColumns_;) {
      if (marks[tx] == 0) {
        ++tx;
        continue;
      }
      const int first = tx;
      for (; tx < tileColumns_ && marks[tx] != 0; ++tx) {
        marks[tx] = 0;
        // Each restored tile is marked as damaged because its pixels change again through the
        // copy.
        damage[tx] = 1;
      }
      const int x0 = first * kTile;
      // The last tile of a run can be narrower than kTile at the right edge of the canvas.
      const int x1 = std::min(width_, tx * kTile);
      for (int y = y0; y < y1; ++y) {
        const size_t at =
            static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x0);
        std::copy(layer_.begin() + static_cast<std::ptrdiff_t>(at),
                  layer_.begin() + static_cast<std::ptrdiff_t>(at + static_cast<size_t>(x1 - x0)),
                  pixels_.begin() + static_cast<std::ptrdiff_t>(at));
      }
      // restoredPixels_ keeps a running total of the pixel area copied back across all restores.
      restoredPixels_ += static_cast<int64_t>(x1 - x0) * (y1 - y0);
    }
  }
  return true;
}

void Canvas::SetClearColour(int r, int g, int b) {
  clear_ = Rgb(ClampChannel(r), ClampChannel(g), ClampChannel(b));
}

void Canvas::ClearBackBuffer() {
  std::fill(pixels_.begin(), pixels_.end(), clear_);
  ++generation_;
  // Every tile is marked in both arrays, so a following restore would copy the whole layer back.
  MarkAll();
}

void Canvas::SetDrawColour(int r, int g, int b) {
  r_ = ClampChannel(r);
  g_ = ClampChannel(g);
  b_ = ClampChannel(b);
}

void Canvas::SetBlendMode(int mode) { blendMode_ = mode; }

void Canvas::FillRect(float x, float y, float width, float height) {
  ++generation_;
  int x0, x1, y0, y1;
  // A pixel is filled when its centre lies inside the rectangle, so a rectangle narrower than one
  // pixel can still fill nothing.
  if (!CentreSpan(x, width, width_, x0, x1) || !CentreSpan(y, height, height_, y0, y1)) return;
  const uint32_t colour = Rgb(r_, g_, b_);
  for (int py = y0; py < y1; ++py) {
    uint32_t* row = pixels_.data() + static_cast<size_t>(py) * width_;
    std::fill(row + x0, row + x1, colour);
  }
  MarkDrawn(x0, y0, x1, y1);
}

void Canvas::FillOval(float x, float y, float width, float height) {
  ++generation_;
  // The oval is the ellipse inscribed in the box, and a pixel is filled when its centre falls
  // inside it. For example, box (0, 0, 4, 2) gives centre (2, 1) with a = 2 and b = 1. Row 0 then
  // has rowTerm 1 and half 1.73, and the end tests fill pixels 0 through 3.
  if (!(width > 0.0f) || !(height > 0.0f)) return;
  const double a = static_cast<double>(width) / 2.0;
  const double b = static_cast<double>(height) / 2.0;
  const double cx = Clamp(static_cast<double>(x) + a);
  const double cy = Clamp(static_cast<double>(y) + b);
  const double ab2 = (a * b) * (a * b);
  // Rows whose centre lies in [y, y + height], the ellipse's vertical extent.
  const int rowFirst = std::max(0, static_cast<int>(std::ceil(cy - b - 0.5)));
  const int rowLast = std::min(height_ - 1, static_cast<int>(std::floor(cy + b - 0.5)));
  const uint32_t colour = Rgb(r_, g_, b_);
  // The drawn box starts inverted, so if no row is filled MarkDrawn receives x0 >= x1 and marks
  // nothing.
  long long drawnLeft = width_, drawnRight = -1;
  int drawnTop = height_, drawnBottom = -1;
  for (int py = rowFirst; py <= rowLast; ++py) {
    const double dy = py + 0.5 - cy;
    const double rowTerm = (dy * a) * (dy * a);
    if (rowTerm > ab2) continue;
    // A pixel is inside when ((px + 0.5 - cx) * b)^2 + (dy * a)^2 <= (a * b)^2.
    // The square root gives the span; the exact test settles its ends.
    auto inside = [&](long long px) {
      const double dx = static_cast<double>(px) + 0.5 - cx;
      return (dx * b) * (dx * b) + rowTerm <= ab2;
    };
    // The square root can put a span end one pixel off through rounding. The four loops below move
    // lo and hi onto the exact inside test.
    const double half = std::sqrt(ab2 - rowTerm) / b;
    long long lo = static_cast<long long>(std::ceil(cx - half - 0.5));
    long long hi = static_cast<long long>(std::floor(cx + half - 0.5));
    while (lo <= hi && !inside(lo)) ++lo;
    while (inside(lo - 1)) --lo;
    while (hi >= lo && !inside(hi)) --hi;
    while (inside(hi + 1)) ++hi;
    if (lo > hi) continue;
    lo = std::max<long long>(lo, 0);
    hi = std::min<long long>(hi, width_ - 1);
    if (lo > hi) continue;
    uint32_t* row = pixels_.data() + static_cast<size_t>(py) * width_;
    std::fill(row + lo, row + hi + 1, colour);
    drawnLeft = std::min(drawnLeft, lo);
    drawnRight = std::max(drawnRight, hi);
    drawnTop = std::min(drawnTop, py);
    drawnBottom = std::max(drawnBottom, py);
  }
  MarkDrawn(drawnLeft, drawnTop, drawnRight + 1, drawnBottom + 1);
}

// Both end points are floored to pixels first. With plotEnd 0 the end pixel is left out. For
// example, (0, 0) to (4, 1) gives offsets (2i + 4) / 8 = 0, 0, 1, 1, 1, so the pixels are (0,0),
// (1,0), (2,1), (3,1) and (4,1); at i = 2 the exact half rounds to 1.
void Canvas::DrawLineSegment(float x1, float y1, float x2, float y2, int plotEnd) {
  ++generation_;
  const long long ax = FloorToInt(x1), ay = FloorToInt(y1);
  const long long bx = FloorToInt(x2), by = FloorToInt(y2);
  const long long adx = std::llabs(bx - ax), ady = std::llabs(by - ay);
  const long long sx = bx >= ax ? 1 : -1, sy = by >= ay ? 1 : -1;
  const uint32_t colour = Rgb(r_, g_, b_);
  // Step i runs along the major axis from the start (0) to the end (major);
  // the minor offset is i * minor / major rounded to nearest, a half rounded
  // away from the start point.
  const bool shallow = adx >= ady;
  const long long major = shallow ? adx : ady;
  const long long minor = shallow ? ady : adx;
  // A zero-length segment with plotEnd 0 gets last = -1 and draws nothing.
  const long long last = plotEnd != 0 ? major : major - 1;
  // Only the steps whose major coordinate lies inside the buffer are visited.
  const long long start = shallow ? ax : ay;
  const long long step = shallow ? sx : sy;
  const long long limit = shallow ? width_ : height_;
  long long iFirst = 0, iLast = last;
  // For example, a rightward shallow line starting at x = -3 on a canvas 10 wide begins at i = 3
  // and stops by i = 12. The minor coordinate is still checked pixel by pixel below.
  if (step > 0) {
    iFirst = std::max(iFirst, -start);
    iLast = std::min(iLast, limit - 1 - start);
  } else {
    iFirst = std::max(iFirst, start - (limit - 1));
    iLast = std::min(iLast, start);
  }
  for (long long i = iFirst; i <= iLast; ++i) {
    // major is 0 only for a single point; the branch avoids dividing by zero.
    const long long offset = major == 0 ? 0 : (2 * i * minor + major) / (2 * major);
    const long long px = shallow ? ax + sx * i : ax + sx * offset;
    const long long py = shallow ? ay + sy * offset : ay + sy * i;
    if (px < 0 || py < 0 || px >= width_ || py >= height_) continue;
    pixels_[static_cast<size_t>(py) * width_ + static_cast<size_t>(px)] = colour;
  }
  // Every pixel set lies in the box of the two end points.
  if (iFirst <= iLast) {
    // The box is clipped to the buffer. If it lies entirely beyond an edge along the minor axis,
    // it becomes empty and marks nothing.
    MarkDrawn(std::max(0LL, std::min(ax, bx)), std::max(0LL, std::min(ay, by)),
              std::min<long long>(width_, std::max(ax, bx) + 1),
              std::min<long long>(height_, std::max(ay, by) + 1));
  }
}

// The frame argument is ignored. Pixels with alpha 0 are skipped. Under blend mode 3, partial
// alpha blends with the canvas; in any other mode, every visible pixel is copied as opaque. An
// image whose pixel array is smaller than width times height draws nothing.
void Canvas::DrawImageAt(const Image* image, float x, float y, int /*frame*/) {
  ++generation_;
  if (image == nullptr) return;
  const int iw = image->Width(), ih = image->Height();
  const auto& src = image->Pixels();
  if (iw <= 0 || ih <= 0 || src.size() < static_cast<size_t>(iw) * static_cast<size_t>(ih)) return;
  const long long ox = FloorToInt(x), oy = FloorToInt(y);
  const long long colFirst = std::max<long long>(0, -ox);
  const long long colEnd = std::min<long long>(iw, width_ - ox);
  const long long rowFirst = std::max<long long>(0, -oy);
  const long long rowEnd = std::min<long long>(ih, height_ - oy);
  if (colFirst >= colEnd || rowFirst >= rowEnd) return;
  // The whole clipped box is marked, transparent pixels included.
  MarkDrawn(ox + colFirst, oy + rowFirst, ox + colEnd, oy + rowEnd);
  const bool blend = blendMode_ == 3;
  const bool untinted = r_ == 255 && g_ == 255 && b_ == 255;
  const uint32_t tr = static_cast<uint32_t>(r_), tg = static_cast<uint32_t>(g_),
                 tb = static_cast<uint32_t>(b_);
  for (long long row = rowFirst; row < rowEnd; ++row) {
    const uint32_t* s = src.data() + static_cast<size_t>(row) * iw;
    uint32_t* d = pixels_.data() + static_cast<size_t>(oy + row) * width_ + ox;
    for (long long col = colFirst; col < colEnd; ++col) {
      const uint32_t p = s[col];
      const uint32_t a = p >> 24;
      if (a == 0) continue;
      uint32_t c = p & 0xFFFFFFu;
      // Tinting scales each channel by the draw colour, rounding down; for example, channel 200
      // tinted by 128 gives 100. A white draw colour skips the multiplications.
      if (!untinted) {
        c = ((((p >> 16) & 255) * tr / 255) << 16) | ((((p >> 8) & 255) * tg / 255) << 8) |
            ((p & 255) * tb / 255);
      }
      d[col] = (blend && a != 255) ? BlendPixel(c, d[col], a) : c;
    }
  }
}

void Canvas::SelectFont(const Font* font) { font_ = font; }

void Canvas::DrawTextAt(const Text& text, float x, float y) {
  ++generation_;
  if (font_ == nullptr) return;
  long long pen = FloorToInt(x);
  const long long top = FloorToInt(y);
  const uint32_t colour = Rgb(r_, g_, b_);
  const bool blend = blendMode_ == 3;
  // The pen advances by each glyph's advance even when that glyph is skipped for having too little
  // coverage data. Coverage values act as alpha for the draw colour, following the same blend rule
  // as images.
  for (const char16_t ch : text) {
    const Glyph& glyph = font_->GlyphOf(ch);
    const long long gx = pen + glyph.left, gy = top + glyph.top;
    const long long colFirst = std::max<long long>(0, -gx);
    const long long colEnd = std::min<long long>(glyph.width, width_ - gx);
    const long long rowFirst = std::max<long long>(0, -gy);
    const long long rowEnd = std::min<long long>(glyph.height, height_ - gy);
    if (glyph.coverage.size() >= static_cast<size_t>(glyph.width) * glyph.height) {
      MarkDrawn(gx + colFirst, gy + rowFirst, gx + colEnd, gy + rowEnd);
      for (long long row = rowFirst; row < rowEnd; ++row) {
        const uint8_t* cov = glyph.coverage.data() + static_cast<size_t>(row) * glyph.width;
        uint32_t* d = pixels_.data() + static_cast<size_t>(gy + row) * width_ + gx;
        for (long long col = colFirst; col < colEnd; ++col) {
          const uint32_t a = cov[col];
          if (a == 0) continue;
          d[col] = (blend && a != 255) ? BlendPixel(colour, d[col], a) : colour;
        }
      }
    }
    pen += glyph.advance;
  }
}

// The sum of advances matches how far DrawTextAt moves the pen, not the ink extent of the glyphs.
// Without a font the width is 0.
int Canvas::MeasureTextWidth(const Text& text) const {
  if (font_ == nullptr) return 0;
  int width = 0;
  for (const char16_t ch : text) width += font_->GlyphOf(ch).advance;
  return width;
}

int Canvas::FontHeightPx() const { return font_ == nullptr ? 0 : font_->HeightPx(); }

void Canvas::GetDrawScale(float& scaleX, float& scaleY) const {
  // The scale is always 1 on both axes.
  scaleX = 1.0f;
  scaleY = 1.0f;
}

uint32_t Canvas::PixelAt(int x, int y) const {
  // Coordinates outside the canvas read as 0.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

bool Canvas::SavePng(const std::string& path) const {
  // An empty canvas returns false without writing a file.
  if (width_ <= 0 || height_ <= 0) return false;
  std::vector<uint8_t> rgb(static_cast<size_t>(width_) * height_ * 3);
  for (size_t i = 0; i < pixels_.size(); ++i) {
    // Pixels are unpacked to 3-byte RGB with the top byte dropped, and each row is width * 3
    // bytes.
    rgb[3 * i] = static_cast<uint8_t>(pixels_[i] >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(pixels_[i] >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(pixels_[i]);
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width_);
  png.height = static_cast<png_uint_32>(height_);
  png.format = PNG_FORMAT_RGB;
  // png_image_write_to_file returns nonzero on success, and png_image_free releases whatever the
  // library kept for the image.
  const int ok = png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), width_ * 3, nullptr);
  png_image_free(&png);
  return ok != 0;
}

}  // namespace tralindo
