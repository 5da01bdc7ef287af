// Exact pixels of the canvas's primitives, as its header states them.
#include "platform/canvas.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/font.h"
#include "platform/image.h"

namespace tralindo {
namespace {

using Pixel = std::pair<int, int>;  // (x, y)

// Matches the clear colour set in SetUp, so Painted can tell drawn pixels from untouched ones by
// comparing against this one value.
constexpr uint32_t kBackground = Rgb(109, 184, 203);

// The pixels of columns x0..x1 and rows y0..y1.
std::set<Pixel> Block(int x0, int x1, int y0, int y1) {
  // Both ranges are inclusive, so Block(10, 11, 5, 6) holds four pixels; if x0 > x1 or y0 > y1 the
  // set stays empty.
  std::set<Pixel> block;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) block.insert({x, y});
  return block;
}

// A canvas of the window's size cleared to the screen's clear colour, drawing
// in a colour that differs from it.
class CanvasTest : public ::testing::Test {
 protected:
  // The draw colour (1, 2, 3) differs from the background in every channel, so any pixel a
  // primitive writes shows up in Painted. Blend mode 3 is the mode in which the image and text
  // tests see partial alpha blended; mode 0 draws it solid.
  void SetUp() override {
    canvas.SetClearColour(109, 184, 203);
    canvas.ClearBackBuffer();
    canvas.SetDrawColour(1, 2, 3);
    canvas.SetBlendMode(3);
  }
  // Every pixel that no longer holds the background.
  std::set<Pixel> Painted() const {
    // Scans the whole buffer through PixelAt. A pixel drawn in exactly the background colour would
    // not be counted, which is why every test draws in another colour.
    std::set<Pixel> painted;
    for (int y = 0; y < canvas.Height(); ++y)
      for (int x = 0; x < canvas.Width(); ++x)
        if (canvas.PixelAt(x, y) != kBackground) painted.insert({x, y});
    return painted;
  }
  // A default-constructed canvas; the first test pins its size at 660 by 760.
  Canvas canvas;
};

TEST_F(CanvasTest, ClearFillsEveryPixelWithTheClearColour) {
  EXPECT_EQ(canvas.Width(), 660);
  EXPECT_EQ(canvas.Height(), 760);
  EXPECT_TRUE(Painted().empty());
  canvas.SetClearColour(0, 0, 0);
  canvas.ClearBackBuffer();
  // Clearing to (0, 0, 0) reads back as 0u, so the stored pixel carries no alpha byte here.
  EXPECT_EQ(canvas.PixelAt(0, 0), 0u);
  EXPECT_EQ(canvas.PixelAt(659, 759), 0u);
  // The buffer is one uint32_t per pixel, in rows of Width().
  EXPECT_EQ(canvas.Pixels().size(), 660u * 760u);
}

TEST_F(CanvasTest, PixelAtOutsideTheBufferIsZero) {
  // Reads outside the buffer give 0, which differs from the background, so an out-of-range read
  // can't pass for a background pixel.
  EXPECT_EQ(canvas.PixelAt(-1, 0), 0u);
  EXPECT_EQ(canvas.PixelAt(0, -1), 0u);
  EXPECT_EQ(canvas.PixelAt(660, 0), 0u);
  EXPECT_EQ(canvas.PixelAt(0, 760), 0u);
  EXPECT_EQ(canvas.PixelAt(659, 759), kBackground);
}

TEST_F(CanvasTest, DrawScaleIsOne) {
  float sx = 0, sy = 0;
  canvas.GetDrawScale(sx, sy);
  EXPECT_EQ(sx, 1.0f);
  EXPECT_EQ(sy, 1.0f);
}

TEST_F(CanvasTest, DrawColourComponentsAreClamped) {
  // Each component is clamped to 0..255 on its own: -5 becomes 0, 300 becomes 255 and 128 passes
  // through.
  canvas.SetDrawColour(-5, 300, 128);
  canvas.FillRect(0, 0, 1, 1);
  EXPECT_EQ(canvas.PixelAt(0, 0), Rgb(0, 255, 128));
}

struct RectCase {
  const char* name;
  float x, y, w, h;
  bool empty;
  // Only read when empty is false; the empty cases fill them with zeros.
  int x0, x1, y0, y1;  // inclusive columns and rows expected
};

class FillRectTest : public CanvasTest, public ::testing::WithParamInterface<RectCase> {};

TEST_P(FillRectTest, CoversExactlyThePixelsWhoseCentreLiesInside) {
  const RectCase& c = GetParam();
  // Each case is checked two ways: the painted set must equal the expected block exactly, and one
  // corner must carry the draw colour.
  canvas.FillRect(c.x, c.y, c.w, c.h);
  const auto painted = Painted();
  if (c.empty) {
    EXPECT_TRUE(painted.empty()) << painted.size() << " pixels painted";
  } else {
    EXPECT_EQ(painted, Block(c.x0, c.x1, c.y0, c.y1));
    EXPECT_EQ(canvas.PixelAt(c.x0, c.y0), Rgb(1, 2, 3));
  }
}

// Worked cases: fractional_edges spans x 10.4..11.6, holding centres 10.5 and 11.5, and y
// 5.6..6.6, holding only 6.5, so it fills columns 10..11 of row 6. just_below_half spans
// 10.49..11.49 and holds only 10.5. no_centre_inside spans 10.6..11.4 and holds no centre.
// fill_of_120_per_cent ends at 377.2, so its last centre is 376.5. whole_window checks that huge
// floats are clipped without overflow.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillRectTest,
    ::testing::Values(
        RectCase{"quality_frame", 20, 130, 300, 40, false, 20, 319, 130, 169},
        RectCase{"fill_of_120_per_cent", 22, 132, 2.96f * 120.0f, 36, false, 22, 376, 132, 167},
        RectCase{"one_pixel_high_grid_line", 35, 470, 270, 1, false, 35, 304, 470, 470},
        RectCase{"one_pixel_wide_grid_line", 40, 285, 1, 190, false, 40, 40, 285, 474},
        RectCase{"half_pixel_origin", 10.5f, 5.5f, 2, 2, false, 10, 11, 5, 6},
        RectCase{"fractional_edges", 10.4f, 5.6f, 1.2f, 1, false, 10, 11, 6, 6},
        RectCase{"just_below_half", 10.49f, 0, 1, 1, false, 10, 10, 0, 0},
        RectCase{"no_centre_inside", 10.6f, 0, 0.8f, 1, true, 0, 0, 0, 0},
        RectCase{"zero_width", 10, 10, 0, 5, true, 0, 0, 0, 0},
        RectCase{"zero_height", 10, 10, 5, 0, true, 0, 0, 0, 0},
        RectCase{"negative_width", 10, 10, -5, 5, true, 0, 0, 0, 0},
        RectCase{"negative_height", 10, 10, 5, -3, true, 0, 0, 0, 0},
        RectCase{"clipped_top_left", -5, -5, 10, 10, false, 0, 4, 0, 4},
        RectCase{"clipped_bottom_right", 650, 750, 100, 100, false, 650, 659, 750, 759},
        RectCase{"wholly_outside", 700, 10, 20, 20, true, 0, 0, 0, 0},
        RectCase{"whole_window", -1e9f, -1e9f, 3e9f, 3e9f, false, 0, 659, 0, 759}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanvasTest, FillRectIgnoresTheBlendModeAndOverwrites) {
  // The first square is drawn in mode 0 and the second in mode 3, so their overlap shows that the
  // later fill replaces the earlier one whatever the mode.
  canvas.SetBlendMode(0);
  canvas.FillRect(0, 0, 2, 2);
  canvas.SetBlendMode(3);
  canvas.SetDrawColour(200, 100, 50);
  canvas.FillRect(1, 1, 2, 2);
  // (0, 0) lies only in the first square and keeps its colour; (1, 1) lies in both and takes the
  // second colour.
  EXPECT_EQ(canvas.PixelAt(0, 0), Rgb(1, 2, 3));
  EXPECT_EQ(canvas.PixelAt(1, 1), Rgb(200, 100, 50));
  EXPECT_EQ(canvas.PixelAt(2, 2), Rgb(200, 100, 50));
}

// Rows of an oval: y -> inclusive column span.
struct OvalCase {
  const char* name;
  float x, y, w, h;
  // Only the rows listed are pinned down; every other row is checked by the general rules of the
  // test.
  std::map<int, std::pair<int, int>> rows;  // a few rows stated exactly
};

class FillOvalTest : public CanvasTest, public ::testing::WithParamInterface<OvalCase> {};

// The rules: the oval is mirror-symmetric, reaches each side of its bounding box and no further,
// fills its centre, leaves the four corners empty, and has one gap-free span per row.
TEST_P(FillOvalTest, StaysInsideItsRectangleAndIsSymmetric) {
  const OvalCase& c = GetParam();
  canvas.FillOval(c.x, c.y, c.w, c.h);
  const auto painted = Painted();
  ASSERT_FALSE(painted.empty());
  // Truncation gives the box's first and last pixel; every case uses whole numbers, so nothing is
  // lost here.
  const int left = static_cast<int>(c.x), top = static_cast<int>(c.y);
  const int right = left + static_cast<int>(c.w) - 1, bottom = top + static_cast<int>(c.h) - 1;
  // The sentinels lie outside any canvas coordinate, so the first painted pixel replaces all four
  // of them.
  int minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
  for (const auto& [x, y] : painted) {
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
    // Mirror images about both centre lines are painted too.
    EXPECT_TRUE(painted.count({left + right - x, y})) << x << "," << y;
    EXPECT_TRUE(painted.count({x, top + bottom - y})) << x << "," << y;
  }
  // It touches all four sides of its rectangle and no further.
  EXPECT_EQ(minX, left);
  EXPECT_EQ(maxX, right);
  EXPECT_EQ(minY, top);
  EXPECT_EQ(maxY, bottom);
  // Centre filled, corners empty.
  EXPECT_TRUE(painted.count({(left + right) / 2, (top + bottom) / 2}));
  EXPECT_FALSE(painted.count({left, top}));
  EXPECT_FALSE(painted.count({right, top}));
  EXPECT_FALSE(painted.count({left, bottom}));
  EXPECT_FALSE(painted.count({right, bottom}));
  // Each row is one unbroken span; the stated rows have the stated span.
  std::map<int, std::pair<int, int>> spans;
  std::map<int, int> counts;
  for (const auto& [x, y] : painted) {
    // insert leaves an existing entry alone and reports whether it was new. A row seen for the
    // first time starts as the span {x, x}; later pixels widen it.
    auto [it, fresh] = spans.insert({y, {x, x}});
    if (!fresh) it->second = {std::min(it->second.first, x), std::max(it->second.second, x)};
    ++counts[y];
  }
  // A row has no gaps only when its pixel count equals the width of its span.
  for (const auto& [y, span] : spans) EXPECT_EQ(counts[y], span.second - span.first + 1) << y;
  for (const auto& [y, span] : c.rows) {
    // Stops at a missing row, so that spans[y] below never inserts a default entry.
    ASSERT_TRUE(spans.count(y)) << "row " << y;
    EXPECT_EQ(spans[y], span) << "row " << y;
  }
}

// marker_outline_32x22 covers columns 244..275 and rows 369..390. Its top and bottom rows span
// 255..264 and its two middle rows reach both sides. four_by_four leaves out just the four corner
// pixels.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillOvalTest,
    ::testing::Values(
        OvalCase{"marker_outline_32x22",
                 244,
                 369,
                 32,
                 22,
                 {{369, {255, 264}},
                  {370, {252, 267}},
                  {379, {244, 275}},
                  {380, {244, 275}},
                  {390, {255, 264}}}},
        OvalCase{"marker_fill_30x20",
                 245,
                 370,
                 30,
                 20,
                 {{370, {255, 264}}, {379, {245, 274}}, {389, {255, 264}}}},
        OvalCase{"note_head_23x15", 50, 720, 23, 15, {}},
        OvalCase{"four_by_four", 3, 3, 4, 4, {{3, {4, 5}}, {4, {3, 6}}, {5, {3, 6}}, {6, {4, 5}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanvasTest, OvalOfTwoByTwoFillsAllFourPixels) {
  // A 2 by 2 oval fills its corners too. That breaks the corners-empty rule of FillOvalTest, so
  // this size gets a test of its own.
  canvas.FillOval(7, 8, 2, 2);
  EXPECT_EQ(Painted(), Block(7, 8, 8, 9));
}

TEST_F(CanvasTest, OvalOfNoSizeDrawsNothing) {
  // A zero width, a zero height and a negative width each draw nothing.
  canvas.FillOval(10, 10, 0, 10);
  canvas.FillOval(10, 10, 10, 0);
  canvas.FillOval(10, 10, -4, 10);
  EXPECT_TRUE(Painted().empty());
}

TEST_F(CanvasTest, OvalIsClippedAtTheEdges) {
  // Centred on (0, 0), so only the quadrant with x below 16 and y below 11 lands on the canvas,
  // and the pixel at the origin is filled.
  canvas.FillOval(-16, -11, 32, 22);
  const auto painted = Painted();
  ASSERT_FALSE(painted.empty());
  for (const auto& [x, y] : painted) {
    EXPECT_LT(x, 16);
    EXPECT_LT(y, 11);
  }
  EXPECT_TRUE(painted.count({0, 0}));
}

struct LineCase {
  const char* name;
  float x1, y1, x2, y2;
  // With 0 the second endpoint is left out; with 1 it is plotted.
  int plotEnd;
  std::set<Pixel> pixels;
};

class LineTest : public CanvasTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineTest, SetsExactlyTheBresenhamPixels) {
  const LineCase& c = GetParam();
  // The painted set must equal the listed pixels exactly, with no extra ones.
  canvas.DrawLineSegment(c.x1, c.y1, c.x2, c.y2, c.plotEnd);
  EXPECT_EQ(Painted(), c.pixels);
}

std::set<Pixel> Column(int x, int y0, int y1) {
  std::set<Pixel> s;
  // Inclusive at both ends: Column(30, 598, 613) holds 16 pixels.
  for (int y = y0; y <= y1; ++y) s.insert({x, y});
  return s;
}

// The point left out is always the second one passed: upward_without_end drops 598, not 613. A
// single point without its end draws nothing. shallow and shallow_reversed differ at x = 1 ((1, 1)
// against (1, 0)), so stepping starts from the first point and a reversed line need not be the
// same set. With negative_fraction_floors_down, -0.5 floors to -1, and that pixel is clipped away.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineTest,
    ::testing::Values(
        LineCase{"tick_with_end", 30, 598, 30, 613, 1, Column(30, 598, 613)},
        LineCase{"tick_without_end", 30, 598, 30, 613, 0, Column(30, 598, 612)},
        LineCase{"upward_without_end", 30, 613, 30, 598, 0, Column(30, 599, 613)},
        LineCase{"horizontal", 45, 639, 48, 639, 1, {{45, 639}, {46, 639}, {47, 639}, {48, 639}}},
        LineCase{"horizontal_leftwards_no_end", 48, 639, 45, 639, 0,
                 {{48, 639}, {47, 639}, {46, 639}}},
        LineCase{"single_point", 5, 5, 5, 5, 1, {{5, 5}}},
        LineCase{"single_point_without_end", 5, 5, 5, 5, 0, {}},
        LineCase{"ends_floored_to_one_pixel", 5.1f, 5.9f, 5.8f, 5.2f, 1, {{5, 5}}},
        LineCase{"shallow", 0, 0, 4, 2, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        LineCase{"shallow_reversed", 4, 2, 0, 0, 1, {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        LineCase{"shallow_without_end", 0, 0, 4, 2, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
        LineCase{"steep", 10, 10, 11, 14, 1, {{10, 10}, {10, 11}, {11, 12}, {11, 13}, {11, 14}}},
        LineCase{"steep_upwards", 11, 14, 10, 10, 1,
                 {{11, 14}, {11, 13}, {10, 12}, {10, 11}, {10, 10}}},
        LineCase{"diagonal", 0, 0, 3, 3, 1, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        LineCase{"trail_segment", 225, 412, 233, 410, 1,
                 {{225, 412}, {226, 412}, {227, 411}, {228, 411}, {229, 411}, {230, 411},
                  {231, 410}, {232, 410}, {233, 410}}},
        LineCase{"fractional_ends_floored", 2.9f, 3.99f, 5.2f, 3.01f, 1,
                 {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        LineCase{"negative_fraction_floors_down", -0.5f, 1, 1, 1, 1, {{0, 1}, {1, 1}}},
        LineCase{"clipped_left", -3, 1, 2, 1, 1, {{0, 1}, {1, 1}, {2, 1}}},
        LineCase{"beyond_right_edge", 630, 639, 663, 639, 1,
                 [] {
                   // An immediately invoked lambda builds the clipped run of columns 630..659 on
                   // row 639; the line's x from 660 to 663 lies off the canvas.
                   std::set<Pixel> s;
                   for (int x = 630; x <= 659; ++x) s.insert({x, 639});
                   return s;
                 }()},
        LineCase{"wholly_outside", 700, 639, 733, 639, 1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Images: a few pixels with chosen colours and alphas.
class ImageDrawTest : public CanvasTest {
 protected:
  static uint32_t Argb(int a, int r, int g, int b) {
    // Puts alpha in the top byte, above the three colour bytes that Rgb fills.
    return (static_cast<uint32_t>(a) << 24) | Rgb(r, g, b);
  }
  // 2 x 2: opaque white, opaque (100, 50, 250), half-transparent red, transparent green.
  Image quad{2,
             2,
             {Argb(255, 255, 255, 255), Argb(255, 100, 50, 250), Argb(128, 255, 0, 0),
              Argb(0, 0, 255, 0)}};
};

struct TintCase {
  const char* name;
  int tint;
  int blendMode;
  // Pixels expected at (10, 20), (11, 20), (10, 21) and (11, 21), in the image's row-major order.
  uint32_t expected[4];
};

class ImageTintTest : public ImageDrawTest, public ::testing::WithParamInterface<TintCase> {};

TEST_P(ImageTintTest, TintsAndBlendsEachPixel) {
  const TintCase& c = GetParam();
  canvas.SetDrawColour(c.tint, c.tint, c.tint);
  canvas.SetBlendMode(c.blendMode);
  canvas.DrawImageAt(&quad, 10, 20, 0);
  EXPECT_EQ(canvas.PixelAt(10, 20), c.expected[0]);
  EXPECT_EQ(canvas.PixelAt(11, 20), c.expected[1]);
  EXPECT_EQ(canvas.PixelAt(10, 21), c.expected[2]);
  EXPECT_EQ(canvas.PixelAt(11, 21), c.expected[3]);
  // The fully transparent pixel leaves the background as it was, so Painted counts three pixels
  // when that expectation is kBackground.
  EXPECT_EQ(Painted().size(), c.expected[3] == kBackground ? 3u : 4u);
}

// grey_200 traced: 100 * 200 / 255 = 78.4, giving 78, and 250 * 200 / 255 = 196.08, giving 196.
// The half-alpha pixel keeps green 92 and blue 101 in all blended cases, because its source green
// and blue are zero under any tint. solid_mode still skips the alpha-0 pixel.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageTintTest,
    ::testing::Values(
        // Untinted: opaque pixels as they are, red blended half over the background.
        TintCase{"untinted",
                 255,
                 3,
                 {Rgb(255, 255, 255), Rgb(100, 50, 250), Rgb(182, 92, 101), kBackground}},
        // Selected button: channel * 200 / 255, truncated.
        TintCase{"grey_200",
                 200,
                 3,
                 {Rgb(200, 200, 200), Rgb(78, 39, 196), Rgb(155, 92, 101), kBackground}},
        TintCase{"black_tint", 0, 3, {0, 0, Rgb(54, 92, 101), kBackground}},
        // Without alpha blending every pixel with some alpha is set solid.
        TintCase{"solid_mode",
                 255,
                 0,
                 {Rgb(255, 255, 255), Rgb(100, 50, 250), Rgb(255, 0, 0), kBackground}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageDrawTest, TintIsAppliedPerChannel) {
  canvas.SetDrawColour(255, 128, 0);
  // Each channel of the image is scaled by the matching channel of the draw colour: 50 * 128 / 255
  // = 25.1 gives green 25, and the zero blue tint clears blue.
  canvas.DrawImageAt(&quad, 0, 0, 0);
  EXPECT_EQ(canvas.PixelAt(0, 0), Rgb(255, 128, 0));
  EXPECT_EQ(canvas.PixelAt(1, 0), Rgb(100, 25, 0));
}

struct PlaceCase {
  const char* name;
  float x, y;
  std::set<Pixel> pixels;  // where the 3 x 3 opaque image lands
};

class ImagePlaceTest : public ImageDrawTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(ImagePlaceTest, TopLeftAtTheFlooredPositionAndClipped) {
  const PlaceCase& c = GetParam();
  // Source pixel i gets red 10 * i, so the colour found on the canvas tells which pixel of the
  // image landed there.
  std::vector<uint32_t> px(9);
  for (int i = 0; i < 9; ++i) px[i] = Argb(255, 10 * i, 0, 0);
  const Image nine(3, 3, px);
  // A white tint leaves the image's colours unchanged, so they can be compared directly.
  canvas.SetDrawColour(255, 255, 255);
  canvas.DrawImageAt(&nine, c.x, c.y, 0);
  const auto painted = Painted();
  EXPECT_EQ(painted, c.pixels);
  if (!c.pixels.empty()) {
    // The image's pixel (i, j) lands at (floor x + i, floor y + j).
    const auto [fx, fy] = *c.pixels.rbegin();
    // Subtracting the floored position gives back the image's column and row, from which the
    // expected red 10 * (j * 3 + i) follows.
    const int i = fx - static_cast<int>(std::floor(c.x)),
              j = fy - static_cast<int>(std::floor(c.y));
    EXPECT_EQ(canvas.PixelAt(fx, fy), Rgb(10 * (j * 3 + i), 0, 0));
  }
}

// negative_fraction floors -0.5 to -1, so the image's first column falls off the canvas and canvas
// columns 0..1 hold its other two. far_outside checks that huge coordinates are rejected without
// overflow.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImagePlaceTest,
    ::testing::Values(PlaceCase{"whole_numbers", 17, 127, Block(17, 19, 127, 129)},
                      PlaceCase{"fractions_floor", 10.7f, 20.2f, Block(10, 12, 20, 22)},
                      PlaceCase{"negative_fraction", -0.5f, 0, Block(0, 1, 0, 2)},
                      PlaceCase{"clipped_top_left", -1, -1, Block(0, 1, 0, 1)},
                      PlaceCase{"clipped_bottom_right", 658, 758, Block(658, 659, 758, 759)},
                      PlaceCase{"wholly_outside", -10, -10, {}},
                      PlaceCase{"far_outside", 1e12f, -1e12f, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageDrawTest, NullOrEmptyImageDrawsNothing) {
  canvas.DrawImageAt(nullptr, 0, 0, 0);
  // A 0 by 0 image has no pixels to draw.
  const Image empty(0, 0, {});
  canvas.DrawImageAt(&empty, 0, 0, 0);
  // A pixel vector shorter than its size claims is refused rather than read.
  const Image shortOne(4, 4, {0xFFFFFFFFu});
  canvas.DrawImageAt(&shortOne, 0, 0, 0);
  EXPECT_TRUE(Painted().empty());
}

// A font with hand-made glyphs, so the canvas's text placement is checked
// apart from FreeType.
class ScriptedFont : public Font {
 public:
  ScriptedFont() {
    // Coverage is row-major: the top row is 255 and 128, the bottom row 0 and 255. left and top
    // are added to the pen position, the y offset downwards.
    Glyph a;  // 2 x 2, offset (1, 2), advance 5
    a.width = 2;
    a.height = 2;
    a.left = 1;
    a.top = 2;
    a.advance = 5;
    a.coverage = {255, 128, 0, 255};
    glyphs_[u'A'] = a;
    Glyph b;  // 1 x 3 at the pen, advance 3
    b.width = 1;
    b.height = 3;
    b.left = 0;
    b.top = 0;
    b.advance = 3;
    b.coverage = {255, 255, 255};
    glyphs_[u'B'] = b;
    // The space has no bitmap and only moves the pen.
    Glyph space;
    space.advance = 4;
    glyphs_[u' '] = space;
  }
  const Glyph& GlyphOf(char16_t ch) const override {
    const auto it = glyphs_.find(ch);
    // Any character without a glyph falls back to the space. The constructor always adds that
    // glyph, so at() can't throw.
    return it == glyphs_.end() ? glyphs_.at(u' ') : it->second;
  }
  int HeightPx() const override { return 14; }

 private:
  std::map<char16_t, Glyph> glyphs_;
};

class TextDrawTest : public CanvasTest {
 protected:
  ScriptedFont font;
};

TEST_F(TextDrawTest, WithoutAFontNothingIsDrawnOrMeasured) {
  // No font is selected on a new canvas; drawing, measuring and the font height then give nothing.
  EXPECT_EQ(canvas.SelectedFont(), nullptr);
  canvas.DrawTextAt(u"AB", 10, 10);
  EXPECT_TRUE(Painted().empty());
  EXPECT_EQ(canvas.MeasureTextWidth(u"AB"), 0);
  EXPECT_EQ(canvas.FontHeightPx(), 0);
}

TEST_F(TextDrawTest, GlyphsArePlacedFromTheFlooredPenAndAdvance) {
  canvas.SelectFont(&font);
  EXPECT_EQ(canvas.SelectedFont(), &font);
  EXPECT_EQ(canvas.FontHeightPx(), 14);
  canvas.SetDrawColour(10, 20, 30);
  // The pen floors to (10, 20). A's bitmap starts at (11, 22), its advance moves the pen to 15,
  // the space to 19, and B's column covers rows 20..22.
  canvas.DrawTextAt(u"A B", 10.6f, 20.3f);
  // A: bitmap at (10 + 1, 20 + 2); pen then at 15, the space moves it to 19,
  // B's column at 19, rows 20..22.
  const uint32_t ink = Rgb(10, 20, 30);
  EXPECT_EQ(canvas.PixelAt(11, 22), ink);
  // Coverage 128 mixes the ink with the background, (10, 20, 30) over (109, 184, 203), about
  // halfway.
  EXPECT_EQ(canvas.PixelAt(12, 22), Rgb(59, 102, 116));  // coverage 128 over the background
  EXPECT_EQ(canvas.PixelAt(11, 23), kBackground);        // coverage 0
  EXPECT_EQ(canvas.PixelAt(12, 23), ink);
  EXPECT_EQ(Painted(),
            (std::set<Pixel>{{11, 22}, {12, 22}, {12, 23}, {19, 20}, {19, 21}, {19, 22}}));
  // The width is the sum of the advances: 5 + 4 + 3 = 12.
  EXPECT_EQ(canvas.MeasureTextWidth(u"A B"), 12);
  EXPECT_EQ(canvas.MeasureTextWidth(u"A B"), canvas.MeasureTextWidth(u"A") +
                                                 canvas.MeasureTextWidth(u" ") +
                                                 canvas.MeasureTextWidth(u"B"));
  EXPECT_EQ(canvas.MeasureTextWidth(u""), 0);
}

TEST_F(TextDrawTest, PartialCoverageIsSolidOutsideBlendMode3) {
  canvas.SelectFont(&font);
  canvas.SetBlendMode(0);
  canvas.DrawTextAt(u"A", 0, 0);
  // A drawn at (0, 0) puts its coverage-128 pixel at (2, 2), which in mode 0 comes out as full
  // ink.
  EXPECT_EQ(canvas.PixelAt(2, 2), Rgb(1, 2, 3));
}

TEST_F(TextDrawTest, TextIsClippedAtTheEdges) {
  canvas.SelectFont(&font);
  // The pen starts at x = -1, so B lies off the left edge. The pen then moves to 2, and A's rows
  // 760..761 lie below the bottom edge.
  canvas.DrawTextAt(u"BA", -1, 758);  // B's column at x -1 is outside; A at (3, 760) too
  EXPECT_TRUE(Painted().empty());
  // B's rows -2..0 leave only row 0 on the canvas.
  canvas.DrawTextAt(u"B", 659, -2);
  EXPECT_EQ(Painted(), (std::set<Pixel>{{659, 0}}));
}

// Every drawing call changes the generation; setting state and reading do not.
TEST_F(TextDrawTest, GenerationChangesWithEveryDrawingCall) {
  // A single opaque black pixel, which differs from the background so the image draw changes
  // something.
  const Image one(1, 1, {0xFF000000u});
  const std::vector<std::pair<const char*, std::function<void()>>> drawing = {
      {"ClearBackBuffer", [&] { canvas.ClearBackBuffer(); }},
      {"FillRect", [&] { canvas.FillRect(1, 1, 2, 2); }},
      {"FillOval", [&] { canvas.FillOval(1, 1, 4, 4); }},
      {"DrawLineSegment", [&] { canvas.DrawLineSegment(0, 0, 5, 5, 1); }},
      {"DrawImageAt", [&] { canvas.DrawImageAt(&one, 3, 3, 0); }},
      {"DrawTextAt", [&] { canvas.DrawTextAt(u"A", 3, 3); }},
  };
  // Selected first, so that DrawTextAt has a font and draws.
  canvas.SelectFont(&font);
  for (const auto& [name, draw] : drawing) {
    // Only a change is required; the test doesn't ask by how much the generation moves.
    const uint64_t before = canvas.Generation();
    draw();
    EXPECT_NE(canvas.Generation(), before) << name;
  }
  const std::vector<std::pair<const char*, std::function<void()>>> stateOnly = {
      {"SetDrawColour", [&] { canvas.SetDrawColour(5, 5, 5); }},
      {"SetClearColour", [&] { canvas.SetClearColour(5, 5, 5); }},
      {"SetBlendMode", [&] { canvas.SetBlendMode(0); }},
      {"SelectFont", [&] { canvas.SelectFont(&font); }},
      {"MeasureTextWidth", [&] { (void)canvas.MeasureTextWidth(u"AB"); }},
      {"PixelAt", [&] { (void)canvas.PixelAt(1, 1); }},
  };
  for (const auto& [name, call] : stateOnly) {
    const uint64_t before = canvas.Generation();
    call();
    EXPECT_EQ(canvas.Generation(), before) << name;
  }
}

TEST_F(CanvasTest, SavePngWritesTheBufferThatDecodesBackIdentically) {
  canvas.SetDrawColour(250, 10, 20);
  canvas.FillRect(100, 200, 30, 40);
  canvas.FillOval(300, 300, 50, 20);
  const std::string path =
      ::testing::TempDir() + "/canvas_save_" + std::to_string(::getpid()) + ".png";
  ASSERT_TRUE(canvas.SavePng(path));
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
  // The bytes are already in memory, so the file can go before decoding.
  std::remove(path.c_str());
  const auto image = DecodePng(bytes);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->Width(), 660);
  ASSERT_EQ(image->Height(), 760);
  for (size_t i = 0; i < canvas.Pixels().size(); ++i) {
    // The decoded pixels carry full alpha, while the canvas pixels leave the top byte at zero.
    ASSERT_EQ(image->Pixels()[i], 0xFF000000u | canvas.Pixels()[i]) << "pixel " << i;
  }
  // A directory that doesn't exist makes SavePng report failure instead of throwing.
  EXPECT_FALSE(canvas.SavePng("/nonexistent-directory/x.png"));
}

// Damage marks: every pixel a drawing call changes lies in a tile it marked,
// and it marks no tile outside the box of what it could have drawn.
struct DamageCase {
  const char* name;
  std::function<void(Canvas&, const Font&, const Image&)> draw;
  // The box may reach beyond the canvas; the test clamps it to the buffer before mapping it to
  // tiles.
  int x0, y0, x1, y1;  // box the call may touch, inclusive, before clipping
};

class DamageTest : public CanvasTest, public ::testing::WithParamInterface<DamageCase> {
 protected:
  ScriptedFont font;
  // An image whose alpha runs 0..255, so some pixels are left as they are.
  const Image picture{40, 30, [] {
                        std::vector<uint32_t> px(40 * 30);
                        for (size_t i = 0; i < px.size(); ++i)
                          px[i] = (static_cast<uint32_t>(i * 37 % 256) << 24) | 0x00406080u;
                        return px;
                      }()};
};

TEST_P(DamageTest, MarksTheTilesOfEveryChangedPixelAndNoOthers) {
  const DamageCase& c = GetParam();
  // Clearing first means only the marks of this one call are checked.
  canvas.ClearDamage();
  const std::vector<uint32_t> before = canvas.Pixels();
  c.draw(canvas, font, picture);
  const int columns = canvas.TileColumns();
  // The mark array has one entry per tile, row-major, TileColumns wide.
  ASSERT_EQ(canvas.Damage().size(), static_cast<size_t>(columns * canvas.TileRows()));
  const auto marked = [&](int x, int y) {
    // Maps a pixel to its tile by integer division by Canvas::kTile.
    return canvas
               .Damage()[static_cast<size_t>((y / Canvas::kTile) * columns + x / Canvas::kTile)] !=
           0;
  };
  int changed = 0;
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      if (canvas.PixelAt(x, y) == before[static_cast<size_t>(y * canvas.Width() + x)]) continue;
      ++changed;
      ASSERT_TRUE(marked(x, y)) << "pixel (" << x << ", " << y << ") changed in an unmarked tile";
    }
  }
  // Guards against a case that changes nothing and would pass trivially.
  EXPECT_GT(changed, 0);
  // Clamping maps coordinates off the canvas, such as -10 or 700, to the edge tiles.
  const auto tileOf = [](int v, int limit) { return std::clamp(v, 0, limit - 1) / Canvas::kTile; };
  for (int ty = 0; ty < canvas.TileRows(); ++ty) {
    for (int tx = 0; tx < columns; ++tx) {
      if (canvas.Damage()[static_cast<size_t>(ty * columns + tx)] == 0) continue;
      // Any marked tile must lie inside the tile range of the call's box. Marking every tile would
      // pass the earlier check but fail this one.
      EXPECT_TRUE(tx >= tileOf(c.x0, 660) && tx <= tileOf(c.x1, 660) && ty >= tileOf(c.y0, 760) &&
                  ty <= tileOf(c.y1, 760))
          << "tile (" << tx << ", " << ty << ") marked outside the drawing";
    }
  }
  canvas.ClearDamage();
  // ClearDamage sets every entry back to zero.
  EXPECT_TRUE(std::all_of(canvas.Damage().begin(), canvas.Damage().end(),
                          [](uint8_t m) { return m == 0; }));
}

// text traced: A's pixels land at (31, 42) and (32, 43). The pen then reaches 39, and B covers
// rows 40..42 there, which gives the box 30..42 by 40..43. line_up_and_left is drawn from its
// right end, so the damage must not depend on direction.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamageTest,
    ::testing::Values(
        DamageCase{"rect",
                   [](Canvas& c, const Font&, const Image&) { c.FillRect(20, 130, 300, 40); }, 20,
                   130, 319, 169},
        DamageCase{"rect_across_a_tile_edge",
                   [](Canvas& c, const Font&, const Image&) { c.FillRect(15, 15, 2, 2); }, 15, 15,
                   16, 16},
        DamageCase{"rect_clipped",
                   [](Canvas& c, const Font&, const Image&) { c.FillRect(650, 750, 40, 40); }, 650,
                   750, 659, 759},
        DamageCase{"oval",
                   [](Canvas& c, const Font&, const Image&) { c.FillOval(244, 369, 32, 22); }, 244,
                   369, 275, 390},
        DamageCase{"oval_clipped",
                   [](Canvas& c, const Font&, const Image&) { c.FillOval(-10, -10, 30, 30); }, 0, 0,
                   19, 19},
        DamageCase{
            "line_up_and_left",
            [](Canvas& c, const Font&, const Image&) { c.DrawLineSegment(300, 400, 35, 380, 1); },
            35, 380, 300, 400},
        DamageCase{
            "line_clipped",
            [](Canvas& c, const Font&, const Image&) { c.DrawLineSegment(-50, 5, 700, 40, 1); }, 0,
            5, 659, 40},
        DamageCase{"image_blended",
                   [](Canvas& c, const Font&, const Image& i) { c.DrawImageAt(&i, 100, 200, 0); },
                   100, 200, 139, 229},
        DamageCase{"image_clipped",
                   [](Canvas& c, const Font&, const Image& i) { c.DrawImageAt(&i, 640, -10, 0); },
                   640, 0, 659, 19},
        DamageCase{"text",
                   [](Canvas& c, const Font& f, const Image&) {
                     // The font must be selected inside the call, because the test's canvas starts
                     // without one.
                     c.SelectFont(&f);
                     c.DrawTextAt(u"A B", 30, 40);
                   },
                   30, 40, 42, 43}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanvasTest, ClearingMarksEveryTile) {
  canvas.ClearDamage();
  // A clear rewrites every pixel, so every tile is marked.
  canvas.ClearBackBuffer();
  EXPECT_TRUE(std::all_of(canvas.Damage().begin(), canvas.Damage().end(),
                          [](uint8_t m) { return m != 0; }));
  // Rounded up, so the partial tile at the right or bottom edge still counts.
  EXPECT_EQ(canvas.TileColumns(), (660 + Canvas::kTile - 1) / Canvas::kTile);
  EXPECT_EQ(canvas.TileRows(), (760 + Canvas::kTile - 1) / Canvas::kTile);
}

// The base layer: a restore gives back exactly the saved picture, copying
// only the tiles drawn over, and only while the sources are the same.
class BaseLayerTest : public CanvasTest {
 protected:
  void SetUp() override {
    // The base class clears the canvas and sets the draw state first; this picture is then drawn
    // on top of it.
    CanvasTest::SetUp();
    canvas.SetDrawColour(200, 30, 40);
    canvas.FillRect(17, 127, 615, 629);
    canvas.DrawImageAt(picture.get(), 10, 10, 0);
    // Add returns the sources, so calls chain. The order matters, because a reordered list is
    // refused.
    sources.Add(picture).Add(Text(u"Rudivarizururi"));
    canvas.SaveBaseLayer(sources);
    // A copy of the saved picture, kept to compare against after each restore.
    layer = canvas.Pixels();
  }
  std::shared_ptr<Image> picture =
      std::make_shared<Image>(3, 2,
                              std::vector<uint32_t>{0x80FF0000u, 0xFF00FF00u, 0x000000FFu,
                                                    0x40FFFFFFu, 0xFF123456u, 0xC0654321u});
  LayerSources sources;
  std::vector<uint32_t> layer;
};

TEST_F(BaseLayerTest, RestoreGivesBackTheSavedPictureCopyingOnlyTheTilesDrawnOver) {
  canvas.SetDrawColour(1, 1, 1);
  canvas.FillRect(100, 100, 5, 5);              // one tile
  canvas.DrawLineSegment(0, 700, 659, 700, 1);  // a row of tiles
  canvas.ClearDamage();
  const uint64_t generation = canvas.Generation();
  // A copy of the sources is accepted, so they are matched by what they hold, not by which
  // LayerSources object is passed.
  ASSERT_TRUE(canvas.RestoreBaseLayer(LayerSources(sources)));
  EXPECT_EQ(canvas.Pixels(), layer);
  EXPECT_NE(canvas.Generation(), generation);
  // One full tile for the small rect, plus a row of tiles 660 pixels wide and kTile high for the
  // line.
  EXPECT_EQ(canvas.RestoredPixels(), Canvas::kTile * Canvas::kTile + 660 * Canvas::kTile);
  // The restored tiles count as drawn for the window.
  const auto damaged = std::count(canvas.Damage().begin(), canvas.Damage().end(), 1);
  EXPECT_EQ(damaged, 1 + canvas.TileColumns());
  // Nothing was drawn since: a second restore copies nothing.
  ASSERT_TRUE(canvas.RestoreBaseLayer(sources));
  // The total is unchanged, so this restore added no copied pixels.
  EXPECT_EQ(canvas.RestoredPixels(), Canvas::kTile * Canvas::kTile + 660 * Canvas::kTile);
  // A clear covers everything: the next restore copies the whole layer back.
  canvas.ClearBackBuffer();
  ASSERT_TRUE(canvas.RestoreBaseLayer(sources));
  // The clear marked every tile, so this restore copies the whole layer back.
  EXPECT_EQ(canvas.Pixels(), layer);
}

TEST_F(BaseLayerTest, ARestoreFromOtherSourcesIsRefusedAndChangesNothing) {
  canvas.SetDrawColour(1, 1, 1);
  canvas.FillRect(0, 0, 660, 760);
  const std::vector<uint32_t> drawn = canvas.Pixels();
  // Equal pixels in another Image object are refused, so pictures are matched by identity, not by
  // content.
  const auto same = std::make_shared<Image>(*picture);  // equal pixels, another picture
  const std::vector<std::pair<const char*, LayerSources>> others = {
      {"another_text", LayerSources().Add(picture).Add(Text(u"Rudivarizururu"))},
      {"another_picture", LayerSources().Add(same).Add(Text(u"Rudivarizururi"))},
      {"picture_missing",
       LayerSources().Add(std::shared_ptr<Image>()).Add(Text(u"Rudivarizururi"))},
      {"fewer_sources", LayerSources().Add(Text(u"Rudivarizururi"))},
      {"sources_reordered", LayerSources().Add(Text(u"Rudivarizururi")).Add(picture)},
  };
  for (const auto& [name, other] : others) {
    // Each refusal must leave the drawn pixels in place.
    EXPECT_FALSE(canvas.RestoreBaseLayer(other)) << name;
    EXPECT_EQ(canvas.Pixels(), drawn) << name;
  }
  canvas.SetClearColour(1, 2, 3);
  // The clear colour and the blend mode at save time are part of what a restore must match.
  EXPECT_FALSE(canvas.RestoreBaseLayer(sources)) << "another clear colour";
  canvas.SetClearColour(109, 184, 203);
  canvas.SetBlendMode(0);
  EXPECT_FALSE(canvas.RestoreBaseLayer(sources)) << "another blend mode";
  canvas.SetBlendMode(3);
  EXPECT_EQ(canvas.Pixels(), drawn);
  // With the state as it was at save time, the same sources are accepted again.
  EXPECT_TRUE(canvas.RestoreBaseLayer(sources));
  EXPECT_EQ(canvas.Pixels(), layer);
}

TEST_F(BaseLayerTest, APictureReplacedAtTheSameAddressIsNotTheSame) {
  // The layer's picture is released and a new one is made in its place; the
  // allocator may well hand out the same address again.
  const void* address = picture.get();
  picture.reset();
  std::shared_ptr<Image> replacement;
  // Tries up to 64 allocations to land on the old address. The test expects a refusal whether or
  // not that happens.
  for (int i = 0; i < 64 && (!replacement || replacement.get() != address); ++i) {
    replacement = std::make_shared<Image>(3, 2, std::vector<uint32_t>(6, 0xFFFFFFFFu));
  }
  EXPECT_FALSE(
      canvas.RestoreBaseLayer(LayerSources().Add(replacement).Add(Text(u"Rudivarizururi"))));
  // A null picture in place of the saved one is refused as well.
  EXPECT_FALSE(canvas.RestoreBaseLayer(
      LayerSources().Add(std::shared_ptr<Image>()).Add(Text(u"Rudivarizururi"))));
}

TEST_F(CanvasTest, WithoutASavedLayerNothingIsRestored) {
  // Nothing was saved, so even an empty source list is refused and the copied-pixel count stays 0.
  EXPECT_FALSE(canvas.RestoreBaseLayer(LayerSources()));
  EXPECT_EQ(canvas.RestoredPixels(), 0);
}

}  // namespace
}  // namespace tralindo
