/*
 * Checks the Text conversions: UTF-8 to Text and back for characters of one to four bytes,
 * including the first and last of each length, where four-byte characters become surrogate pairs.
 * Broken input on either side turns into U+FFFD rather than failing. UpperCaseString is checked
 * against a table of single characters, each placed between x and 1 so that the neighbours show
 * the mapping of a plain letter and a digit too.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/param_names.h"

namespace tralindo {
namespace {

// One case checked in both directions: utf8 and text must convert into each other exactly.
struct Utf8Case {
  const char* name;
  std::string utf8;
  Text text;
};

class Utf8BothWaysTest : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8BothWaysTest, DecodesAndEncodesTheSameCharacters) {
  const Utf8Case& c = GetParam();
  EXPECT_EQ(FromUtf8(c.utf8), c.text);
  EXPECT_EQ(ToUtf8(c.text), c.utf8);
}

// Boundaries: U+07FF is the last two-byte and U+0800 the first three-byte character; U+1F3B5 needs
// a surrogate pair in Text; U+10FFFF is the highest character.
INSTANTIATE_TEST_SUITE_P(
    Encodings, Utf8BothWaysTest,
    ::testing::Values(Utf8Case{"empty", "", u""}, Utf8Case{"ascii", "Hilfe 10!", u"Hilfe 10!"},
                      Utf8Case{"twoBytes",
                               "gro\xC3\x9F"
                               "e",
                               u"gro\u00dfe"},
                      Utf8Case{"czech",
                               "N\xC3\xA1pov\xC4\x9B"
                               "da",
                               u"N\u00e1pov\u011bda"},
                      Utf8Case{"threeBytes", "\xE2\x82\xAC", u"\u20ac"},
                      Utf8Case{"lastOfTwoBytes", "\xDF\xBF", u"\u07ff"},
                      Utf8Case{"firstOfThreeBytes", "\xE0\xA0\x80", u"\u0800"},
                      Utf8Case{"fourBytesAsSurrogatePair", "\xF0\x9F\x8E\xB5", u"\U0001F3B5"},
                      Utf8Case{"highestCharacter", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"}),
    testing::ParamName());

TEST(ToUtf8, UnpairedSurrogatesBecomeTheReplacementCharacter) {
  const std::string replacement = "\xEF\xBF\xBD";
  // A lone high or low surrogate becomes EF BF BD, the UTF-8 of U+FFFD.
  EXPECT_EQ(ToUtf8(Text{char16_t{0xD83C}}), replacement);
  EXPECT_EQ(ToUtf8(Text{char16_t{0xDFB5}}), replacement);
  EXPECT_EQ(ToUtf8(Text{u'a', char16_t{0xD83C}, u'b'}), "a" + replacement + "b");
  // A low surrogate followed by a high one makes no pair, so each gives its own replacement.
  EXPECT_EQ(ToUtf8(Text{char16_t{0xDFB5}, char16_t{0xD83C}}), replacement + replacement);
}

TEST(FromUtf8, ACutSequenceBecomesTheReplacementCharacter) {
  // A cut two-byte sequence gives one U+FFFD here, and the two bytes of a cut three-byte sequence
  // give two.
  EXPECT_EQ(FromUtf8("a\xC3"), (Text{u'a', char16_t{0xFFFD}}));
  EXPECT_EQ(FromUtf8("\xE2\x82"), (Text{char16_t{0xFFFD}, char16_t{0xFFFD}}));
  // A byte that starts no sequence stands for itself as one replacement.
  EXPECT_EQ(FromUtf8("\xFF"
                     "A"),
            (Text{char16_t{0xFFFD}, u'A'}));
}

// lower is what goes into UpperCaseString; upper is the expected result, equal to lower for
// characters that stay.
struct UpperCase {
  const char* name;
  char16_t lower;
  char16_t upper;
};

class UpperCaseTest : public ::testing::TestWithParam<UpperCase> {};

TEST_P(UpperCaseTest, MapsTheCharacter) {
  const UpperCase& c = GetParam();
  // The surrounding x and 1 check that the rest of the string is mapped too: x becomes X and 1
  // stays.
  EXPECT_EQ(UpperCaseString(Text{u'x', c.lower, u'1'}), (Text{u'X', c.upper, u'1'}));
}

// The table: ASCII and Latin-1 letters 32 below, the pairs of Latin Extended-A
// (upper case even, but odd in 0x139..0x148 and 0x179..0x17E), and what stays.
INSTANTIATE_TEST_SUITE_P(
    Letters, UpperCaseTest,
    ::testing::Values(
        UpperCase{"a", u'a', u'A'}, UpperCase{"z", u'z', u'Z'}, UpperCase{"upperStays", u'Q', u'Q'},
        UpperCase{"digitStays", u'7', u'7'}, UpperCase{"bracketStays", u'[', u'['},
        UpperCase{"aGrave", u'\u00e0', u'\u00c0'}, UpperCase{"aUmlaut", u'\u00e4', u'\u00c4'},
        UpperCase{"thorn", u'\u00fe', u'\u00de'},
        UpperCase{"divisionSignStays", u'\u00f7', u'\u00f7'},
        UpperCase{"sharpSStays", u'\u00df', u'\u00df'},
        UpperCase{"yUmlautStays", u'\u00ff', u'\u00ff'}, UpperCase{"aMacron", u'\u0101', u'\u0100'},
        UpperCase{"cCaron", u'\u010d', u'\u010c'}, UpperCase{"eCaron", u'\u011b', u'\u011a'},
        UpperCase{"lAcute", u'\u013a', u'\u0139'}, UpperCase{"nCaron", u'\u0148', u'\u0147'},
        UpperCase{"rCaron", u'\u0159', u'\u0158'},
        UpperCase{"rCaronUpperStays", u'\u0158', u'\u0158'},
        UpperCase{"uRing", u'\u016f', u'\u016e'}, UpperCase{"zAcute", u'\u017a', u'\u0179'},
        UpperCase{"zCaron", u'\u017e', u'\u017d'}, UpperCase{"dotlessIStays", u'\u0131', u'\u0131'},
        UpperCase{"kraStays", u'\u0138', u'\u0138'},
        UpperCase{"apostropheNStays", u'\u0149', u'\u0149'},
        UpperCase{"longSStays", u'\u017f', u'\u017f'},
        UpperCase{"cyrillicStays", u'\u0430', u'\u0430'}),
    testing::ParamName());

}  // namespace
}  // namespace tralindo
