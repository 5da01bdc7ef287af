// FreeType fonts drawn on the canvas: metrics, placement and colour of text.
#include "platform/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/embedded_archive.h"
#include "platform/stream_layer.h"

namespace tralindo {
namespace {

std::string SourceDir() {
  // A non-empty TRALINDO_SOURCE_DIR wins. Otherwise four '/'-separated parts are cut from this
  // file's path (font_test.cpp, platform, unit, tests), which leaves the source root.
  if (const char* dir = std::getenv("TRALINDO_SOURCE_DIR"); dir != nullptr && *dir != 0) return dir;
  std::string here = __FILE__;  // <source>/tests/unit/platform/font_test.cpp
  for (int i = 0; i < 4; ++i) here = here.substr(0, here.find_last_of('/'));
  return here;
}

std::string FontPath(const char* name) { return SourceDir() + "/assets/" + name; }

std::vector<uint8_t> ReadFile(const std::string& path) {
  // A file that cannot be opened gives an empty vector, which callers check before loading a font.
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// These match the clear and draw colours set in SetUp, so InkOf and the blend check can compare
// packed pixels against them directly.
constexpr uint32_t kBackground = Rgb(255, 255, 155);
constexpr uint32_t kInk = Rgb(51, 51, 1);

struct Ink {
  int count = 0;
  int full = 0;  // pixels exactly in the draw colour
  // The extent starts inverted, so after a blank canvas minX exceeds maxX; tests check count
  // before trusting it.
  int minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
};

// The pixels that differ from the background, and their extent.
Ink InkOf(const Canvas& canvas) {
  Ink ink;
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) {
      const uint32_t p = canvas.PixelAt(x, y);
      if (p == kBackground) continue;
      ++ink.count;
      if (p == kInk) ++ink.full;
      ink.minX = std::min(ink.minX, x);
      ink.maxX = std::max(ink.maxX, x);
      ink.minY = std::min(ink.minY, y);
      ink.maxY = std::max(ink.maxY, y);
    }
  return ink;
}

class FontTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Loaded once for the whole suite. The Arial sizes go in as 12, 20, 48, and tests index
    // fonts()[0..2] by that order. A failed load stores null, which SetUp then reports for every
    // test.
    const auto bytes = ReadFile(FontPath("arial.ttf"));
    ASSERT_FALSE(bytes.empty()) << "cannot read " << FontPath("arial.ttf");
    for (const int size : {12, 20, 48}) fonts().push_back(LoadFontFromBytes(bytes, size, 0));
    trebuchet() = LoadFontFromBytes(ReadFile(FontPath("trebuc.ttf")), 44, 0);
  }
  static void TearDownTestSuite() {
    fonts().clear();
    trebuchet().reset();
  }
  // Function-local statics keep the fonts alive across tests until TearDownTestSuite releases
  // them.
  static std::vector<std::shared_ptr<Font>>& fonts() {
    static std::vector<std::shared_ptr<Font>> f;
    return f;
  }
  static std::shared_ptr<Font>& trebuchet() {
    static std::shared_ptr<Font> f;
    return f;
  }
  void SetUp() override {
    // Asserting here makes each test fail cleanly instead of dereferencing a font that failed to
    // load.
    for (const auto& f : fonts()) ASSERT_NE(f, nullptr);
    ASSERT_NE(trebuchet(), nullptr);
    canvas.SetClearColour(255, 255, 155);
    canvas.ClearBackBuffer();
    canvas.SetBlendMode(3);
    canvas.SetDrawColour(51, 51, 1);
  }
  std::vector<const Font*> AllFonts() const {
    std::vector<const Font*> all;
    for (const auto& f : fonts()) all.push_back(f.get());
    all.push_back(trebuchet().get());
    return all;
  }
  Canvas canvas;
};

TEST_F(FontTest, LineHeightGrowsWithTheSizeAndHoldsTheSize) {
  int previous = 0;
  for (size_t i = 0; i < fonts().size(); ++i) {
    // The sizes follow the load order in SetUpTestSuite. The line height must lie between the size
    // and one and a half times it: for 12, between 12 and 18.
    const int size = std::vector<int>{12, 20, 48}[i];
    const int height = fonts()[i]->HeightPx();
    EXPECT_GE(height, size) << size;
    EXPECT_LE(height, size * 3 / 2) << size;
    EXPECT_GT(height, previous);
    previous = height;
  }
}

// The texts mix capitals, descenders, dots, a space, digits, a percent sign and accented letters,
// so the width and box checks cover varied glyph shapes.
const char16_t* const kTexts[] = {u"Bass",          u"...Sopran...", u"c''",
                                  u"Audio Drivers", u"57%",          u"Rudivarizururi",
                                  u"gjpqy|",        u"åäöüčřžé",     u"H"};

TEST_F(FontTest, WidthOfATextIsTheSumOfItsLettersWidths) {
  for (const Font* font : AllFonts()) {
    canvas.SelectFont(font);
    for (const Text text : kTexts) {
      int sum = 0;
      // Equality with the sum of single-letter widths means no spacing is added or removed between
      // neighbouring letters.
      for (const char16_t ch : text) sum += canvas.MeasureTextWidth(Text(1, ch));
      EXPECT_EQ(canvas.MeasureTextWidth(text), sum) << ToUtf8(text);
      EXPECT_GT(sum, 0);
    }
    EXPECT_GT(canvas.MeasureTextWidth(u"M"), canvas.MeasureTextWidth(u"i"));
    EXPECT_GT(canvas.MeasureTextWidth(u" "), 0);
  }
}

TEST_F(FontTest, InkLiesInsideTheTextsBox) {
  for (const Font* font : AllFonts()) {
    canvas.SelectFont(font);
    for (const Text text : kTexts) {
      canvas.ClearBackBuffer();
      const int x = 100, y = 200;
      // Drawn at 100.75, 200.5 but expected at 100, 200, so the box checks use the integer x and
      // y. Here y is the line's top, and ink must stay within FontHeightPx below it.
      canvas.DrawTextAt(text, x + 0.75f, y + 0.5f);  // fractions are floored
      const Ink ink = InkOf(canvas);
      ASSERT_GT(ink.count, 0) << ToUtf8(text);
      const int width = canvas.MeasureTextWidth(text);
      EXPECT_GE(ink.minX, x) << ToUtf8(text);
      EXPECT_LT(ink.maxX, x + width) << ToUtf8(text);
      EXPECT_GE(ink.minY, y) << ToUtf8(text);
      EXPECT_LT(ink.maxY, y + canvas.FontHeightPx()) << ToUtf8(text);
    }
  }
}

// Marks over capitals may reach above the ascender at small sizes (a pixel
// at 12); they are drawn there, above the line's top, not cut off.
TEST_F(FontTest, MarksAboveCapitalsAreNotCutOff) {
  canvas.SelectFont(fonts()[0].get());
  canvas.DrawTextAt(u"H", 100, 200);
  const int plainTop = InkOf(canvas).minY;
  canvas.ClearBackBuffer();
  canvas.DrawTextAt(u"Ä", 100, 200);
  const int markTop = InkOf(canvas).minY;
  // The mark must rise at least two pixels above the plain capital's top, yet stay within two
  // pixels above the drawing position.
  EXPECT_LT(markTop, plainTop - 1);
  EXPECT_GE(markTop, 200 - 2);
}

TEST_F(FontTest, FullyCoveredPixelsTakeTheDrawColourAndEdgesBlend) {
  canvas.SelectFont(fonts()[2].get());  // 48 pixels: stems several pixels wide
  canvas.DrawTextAt(u"Hello", 10, 10);
  const Ink ink = InkOf(canvas);
  // More than 100 fully inked pixels shows solid stems, and fewer full pixels than ink pixels
  // shows blended edges.
  EXPECT_GT(ink.full, 100);
  EXPECT_LT(ink.full, ink.count);  // anti-aliased edges
  // Every ink pixel lies between the background and the draw colour.
  for (int y = ink.minY; y <= ink.maxY; ++y)
    for (int x = ink.minX; x <= ink.maxX; ++x) {
      const uint32_t p = canvas.PixelAt(x, y);
      for (const int shift : {16, 8, 0}) {
        // Each channel must lie between its ink and background values: blue, for instance, between
        // 1 and 155.
        const int c = (p >> shift) & 255;
        const int lo = std::min((kInk >> shift) & 255, (kBackground >> shift) & 255);
        const int hi = std::max((kInk >> shift) & 255, (kBackground >> shift) & 255);
        ASSERT_GE(c, lo);
        ASSERT_LE(c, hi);
      }
    }
}

TEST_F(FontTest, LettersShareTheBaselineAndDescendersGoBelowIt) {
  canvas.SelectFont(fonts()[1].get());
  auto bottomOf = [&](const Text& text) {
    canvas.ClearBackBuffer();
    canvas.DrawTextAt(text, 50, 50);
    return InkOf(canvas).maxY;
  };
  // Bottoms are compared by the lowest inked row. Flat letters must match exactly, while g and p
  // must reach more than a pixel below.
  const int h = bottomOf(u"H"), x = bottomOf(u"x"), e = bottomOf(u"e");
  EXPECT_EQ(h, x);
  EXPECT_NEAR(e, h, 1);  // round letters may overshoot the baseline by a pixel
  EXPECT_GT(bottomOf(u"g"), h + 1);
  EXPECT_GT(bottomOf(u"p"), h + 1);
}

TEST_F(FontTest, TextMovesWithItsPosition) {
  canvas.SelectFont(fonts()[0].get());
  canvas.DrawTextAt(u"Tenor", 40, 60);
  const std::vector<uint32_t> first = canvas.Pixels();
  canvas.ClearBackBuffer();
  canvas.DrawTextAt(u"Tenor", 43, 65);
  // A 120 by 120 region compared after a shift of (3, 5) must match pixel for pixel, so integer
  // positions only move the text and never change its rendering.
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x)
      ASSERT_EQ(canvas.PixelAt(x + 3, y + 5), first[static_cast<size_t>(y) * canvas.Width() + x])
          << x << "," << y;
}

TEST_F(FontTest, GlyphsAreRenderedOnceAndCached) {
  const Font* font = fonts()[0].get();
  // GlyphOf returns a reference into a cache, so a second call gives the same address. Coverage
  // holds one byte per pixel of the width-by-height box.
  const Glyph& a = font->GlyphOf(u'a');
  EXPECT_EQ(&a, &font->GlyphOf(u'a'));
  EXPECT_GT(a.width, 0);
  EXPECT_EQ(a.coverage.size(), static_cast<size_t>(a.width) * a.height);
  const Glyph& space = font->GlyphOf(u' ');
  EXPECT_GT(space.advance, 0);
  EXPECT_TRUE(
      std::all_of(space.coverage.begin(), space.coverage.end(), [](uint8_t c) { return c == 0; }));
}

TEST_F(FontTest, CharactersTheFaceLacksShowItsMissingGlyph) {
  const Font* font = fonts()[1].get();
  // Both private-use characters fall back to one shared missing glyph with a positive advance,
  // which differs from a real letter.
  const Glyph& one = font->GlyphOf(u'\uE000');  // private use: in no text font
  const Glyph& other = font->GlyphOf(u'\uE123');
  EXPECT_GT(one.advance, 0);
  EXPECT_EQ(one.advance, other.advance);
  EXPECT_EQ(one.width, other.width);
  EXPECT_EQ(one.coverage, other.coverage);
  EXPECT_NE(one.coverage, font->GlyphOf(u'a').coverage);
}

TEST(FontLoading, BadInputGivesNull) {
  const auto bytes = ReadFile(FontPath("arial.ttf"));
  ASSERT_FALSE(bytes.empty());
  // Empty bytes, 1000 filler bytes, a 100-byte prefix of a real font, and a size of zero or below
  // each give null, while the intact file at size 12 loads.
  EXPECT_EQ(LoadFontFromBytes({}, 12, 0), nullptr);
  EXPECT_EQ(LoadFontFromBytes(std::vector<uint8_t>(1000, 0x5A), 12, 0), nullptr);
  EXPECT_EQ(LoadFontFromBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100), 12, 0),
            nullptr);
  EXPECT_EQ(LoadFontFromBytes(bytes, 0, 0), nullptr);
  EXPECT_EQ(LoadFontFromBytes(bytes, -3, 0), nullptr);
  EXPECT_NE(LoadFontFromBytes(bytes, 12, 0), nullptr);
}

TEST(FontLoading, FromAFileAndFromTheEmbeddedArchive) {
  StreamLayer streams;
  // Registering the embedded archive under this name lets ZIP::Incbin URLs reach its members.
  // Matching heights and 'W' coverage show that both sources render alike, and a missing member
  // gives null.
  streams.RegisterIncbin(u"RB5.ZIP", EmbeddedArchiveData(), EmbeddedArchiveSize());
  const auto fromFile = LoadFontFromUrl(streams, FromUtf8(FontPath("arial.ttf")), 20, 0);
  const auto fromArchive = LoadFontFromUrl(streams, u"ZIP::Incbin::RB5.ZIP//arial.ttf", 20, 0);
  ASSERT_NE(fromFile, nullptr);
  ASSERT_NE(fromArchive, nullptr);
  EXPECT_EQ(fromFile->HeightPx(), fromArchive->HeightPx());
  EXPECT_EQ(fromFile->GlyphOf(u'W').coverage, fromArchive->GlyphOf(u'W').coverage);
  EXPECT_EQ(LoadFontFromUrl(streams, u"ZIP::Incbin::RB5.ZIP//missing.ttf", 20, 0), nullptr);
}

}  // namespace
}  // namespace tralindo
