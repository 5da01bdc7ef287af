#include "platform/text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cwctype>
#include <string>
#include <vector>

namespace tralindo {
namespace {

// Code units as hexadecimal, so a failing case shows what came out.
std::string Units(const Text& text) {
  std::string out;
  char buffer[8];
  for (const char16_t unit : text) {
    std::snprintf(buffer, sizeof buffer, "%04X ", static_cast<unsigned>(unit));
    out += buffer;
  }
  return out;
}

std::string Bytes(const std::string& bytes) {
  std::string out;
  char buffer[8];
  for (const char byte : bytes) {
    std::snprintf(buffer, sizeof buffer, "%02X ",
                  static_cast<unsigned>(static_cast<uint8_t>(byte)));
    out += buffer;
  }
  return out;
}

constexpr char16_t kBad = 0xFFFD;

struct DecodeCase {
  const char* name;
  std::string bytes;
  Text expected;
};

const std::vector<DecodeCase>& DecodeCases() {
  static const std::vector<DecodeCase> cases = {
      {"ascii", "Tralindo 42", u"Tralindo 42"},
      {"two bytes", "\xC3\xA4\xC3\x9F", u"\u00E4\u00DF"},
      {"three bytes", "\xC4\x8D\xE2\x82\xAC", u"\u010D\u20AC"},
      {"four bytes: a surrogate pair", "\xF0\x9F\x8E\xB9", u"\U0001F3B9"},
      {"the highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"a lead byte before a CR keeps the CR", "a\xC3\r\nb", Text(u"a") + kBad + u"\r\nb"},
      {"Latin-1 byte in a path keeps its tail", "/tmp/caf\xE9/x", Text(u"/tmp/caf") + kBad + u"/x"},
      {"stray continuation byte",
       "a\x80"
       "b",
       Text(u"a") + kBad + u"b"},
      {"three-byte lead with one good continuation before ASCII", "\xE2\x82x",
       Text{kBad, kBad, u'x'}},
      {"truncated at the end", "ok\xF0\x9F\x8E", Text(u"ok") + Text(3, kBad)},
      {"overlong two-byte form", "\xC0\xAF", Text(2, kBad)},
      {"overlong three-byte form", "\xE0\x80\xAF", Text(3, kBad)},
      {"overlong four-byte form", "\xF0\x8F\xBF\xBF", Text(4, kBad)},
      {"encoded surrogate", "\xED\xA0\x80", Text(3, kBad)},
      {"above U+10FFFF", "\xF4\x90\x80\x80", Text(4, kBad)},
      {"bytes that never start UTF-8", "\xF5\xFF\xFE", Text(3, kBad)},
      {"a valid sequence right after a bad lead", "\xC3\xC3\xA4", Text{kBad, u'\u00E4'}},
  };
  return cases;
}

TEST(TextTest, FromUtf8DecodesAndReplacesEachInvalidByteAlone) {
  for (const DecodeCase& c : DecodeCases()) {
    EXPECT_EQ(Units(FromUtf8(c.bytes)), Units(c.expected)) << c.name;
  }
}

TEST(TextTest, ToUtf8EncodesPairsAndReplacesUnpairedSurrogates) {
  struct Case {
    const char* name;
    Text text;
    std::string expected;
  };
  const Case cases[] = {
      {"ascii", u"Hilfe", "Hilfe"},
      {"latin and extended", u"\u00E4\u010D\u0159", "\xC3\xA4\xC4\x8D\xC5\x99"},
      {"three bytes", u"\u20AC\uFFFD", "\xE2\x82\xAC\xEF\xBF\xBD"},
      {"pair", u"\U0001F3B9", "\xF0\x9F\x8E\xB9"},
      {"lone high surrogate", Text{0xD83C, u'a'},
       "\xEF\xBF\xBD"
       "a"},
      {"lone low surrogate", Text{u'a', 0xDFB9}, "a\xEF\xBF\xBD"},
      {"high surrogate at the end", Text{u'a', 0xD83C}, "a\xEF\xBF\xBD"},
      {"two high surrogates, then a low one", Text{0xD83C, 0xD83C, 0xDFB9},
       "\xEF\xBF\xBD\xF0\x9F\x8E\xB9"},
  };
  for (const Case& c : cases) EXPECT_EQ(Bytes(ToUtf8(c.text)), Bytes(c.expected)) << c.name;
}

TEST(TextTest, EveryCodePointSurvivesTheRoundTrip) {
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp < 0xE000) continue;
    Text text;
    if (cp >= 0x10000) {
      text = {static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)),
              static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF))};
    } else {
      text = {static_cast<char16_t>(cp)};
    }
    const std::string utf8 = ToUtf8(text);
    ASSERT_EQ(utf8.size(), cp < 0x80      ? 1u
                           : cp < 0x800   ? 2u
                           : cp < 0x10000 ? 3u
                                          : 4u)
        << "U+" << std::hex << static_cast<uint32_t>(cp);
    ASSERT_EQ(FromUtf8(utf8), text) << "U+" << std::hex << static_cast<uint32_t>(cp);
    ASSERT_EQ(FromSystemBytes(utf8), text) << "U+" << std::hex << static_cast<uint32_t>(cp);
  }
}

TEST(TextTest, SystemBytesKeepWhatIsNoUtf8) {
  // Valid UTF-8 reads as FromUtf8 reads it; each other byte is kept as
  // U+DC80..U+DCFF.
  EXPECT_EQ(Units(FromSystemBytes("/tmp/caf\xE9/x")),
            Units(Text(u"/tmp/caf") + char16_t{0xDCE9} + u"/x"));
  EXPECT_EQ(Units(FromSystemBytes("a\xC3\r\n")), Units(Text{u'a', 0xDCC3, u'\r', u'\n'}));
  EXPECT_EQ(Units(FromSystemBytes("\xC3\xA4")), Units(u"\u00E4"));
  for (const DecodeCase& c : DecodeCases()) {
    EXPECT_EQ(Bytes(ToSystemBytes(FromSystemBytes(c.bytes))), Bytes(c.bytes)) << c.name;
  }
  // Byte strings of every kind come back unchanged.
  uint32_t x = 2463534242u;
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(1 + round % 23, '\0');
    for (char& b : bytes) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      // Mostly high bytes, so that broken and valid sequences both occur.
      const auto value = static_cast<uint8_t>(x & 0xFF);
      b = static_cast<char>(round % 4 == 0 ? value : (value | 0x80));
    }
    ASSERT_EQ(Bytes(ToSystemBytes(FromSystemBytes(bytes))), Bytes(bytes));
  }
  // Surrogates that are no kept byte are replaced as ToUtf8 does.
  EXPECT_EQ(Bytes(ToSystemBytes(Text{0xD800, u'a', 0xDC41, 0xDC7F})),
            Bytes("\xEF\xBF\xBD"
                  "a"
                  "\xEF\xBF\xBD\xEF\xBF\xBD"));
  // Printed text does not carry the kept bytes: they print as U+FFFD.
  EXPECT_EQ(Bytes(ToUtf8(Text{0xDCE9})), Bytes("\xEF\xBF\xBD"));
}

TEST(TextTest, UpperCaseCoversAsciiLatin1AndLatinExtendedA) {
  struct Case {
    Text lower;
    Text upper;
  };
  const Case cases[] = {
      {u"abc xyz 09 [|]", u"ABC XYZ 09 [|]"},
      {u"\u00E4\u00F6\u00FC\u00E5\u00E9\u00E0\u00FE",
       u"\u00C4\u00D6\u00DC\u00C5\u00C9\u00C0\u00DE"},
      // Czech: č ď ě ň ř š ť ů ž ý á í ú.
      {u"\u010D\u010F\u011B\u0148\u0159\u0161\u0165\u016F\u017E\u00FD\u00E1\u00ED\u00FA",
       u"\u010C\u010E\u011A\u0147\u0158\u0160\u0164\u016E\u017D\u00DD\u00C1\u00CD\u00DA"},
      // Odd upper case in 0x139..0x148 and 0x179..0x17E: ĺ ľ ł ź ż.
      {u"\u013A\u013E\u0142\u017A\u017C", u"\u0139\u013D\u0141\u0179\u017B"},
      // Left alone: ß, ÷, ÿ, ı, ĸ, ŉ, ſ, capitals, and letters past Latin Extended-A.
      {u"\u00DF\u00F7\u00FF\u0131\u0138\u0149\u017F\u00C4\u0158\u03B1\u0430",
       u"\u00DF\u00F7\u00FF\u0131\u0138\u0149\u017F\u00C4\u0158\u03B1\u0430"},
      {u"", u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Units(UpperCaseString(c.lower)), Units(c.upper)) << Units(c.lower);
}

TEST(TextTest, UpperCaseAgreesWithTheCLibraryOnEveryLetterItCovers) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  // The letters whose upper case lies outside Latin-1 and Latin Extended-A,
  // or is a plain ASCII letter, stay as they are.
  const std::u16string kept = u"\u00B5\u00FF\u0131\u017F";
  for (char16_t ch = 0; ch <= 0x17F; ++ch) {
    const char16_t upper = UpperCaseString(Text(1, ch))[0];
    const auto expected = kept.find(ch) != Text::npos
                              ? ch
                              : static_cast<char16_t>(std::towupper(static_cast<wint_t>(ch)));
    EXPECT_EQ(upper, expected) << "U+" << std::hex << static_cast<unsigned>(ch);
  }
  std::setlocale(LC_CTYPE, "C");
}

TEST(TextTest, StringOperationsCountFromOne) {
  EXPECT_EQ(StringFromInt(-2147483647 - 1), u"-2147483648");
  EXPECT_EQ(StringFromInt(0), u"0");
  EXPECT_EQ(LeftString(u"abc", 2), u"ab");
  EXPECT_EQ(LeftString(u"abc", 9), u"abc");
  EXPECT_EQ(LeftString(u"abc", -1), u"");
  EXPECT_EQ(MidString(u"abcdef", 2, 3), u"bcd");
  EXPECT_EQ(MidString(u"abcdef", 4), u"def");
  EXPECT_EQ(MidString(u"abcdef", 0, 2), u"a");
  EXPECT_EQ(MidString(u"abcdef", 7), u"");
  EXPECT_EQ(FindInString(u"a|b|c", u"|"), 2);
  EXPECT_EQ(FindInString(u"a|b|c", u"|", 3), 4);
  EXPECT_EQ(FindInString(u"a|b|c", u"x"), 0);
  EXPECT_LT(StringCompare(u"a", u"b"), 0);
  EXPECT_EQ(StringCompare(u"\u010D", u"\u010D"), 0);
}

}  // namespace
}  // namespace tralindo
