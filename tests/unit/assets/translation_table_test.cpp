// Checks the bytes of the translation table assets/Translation.Ini against the
// format the program's reader expects, and the texts that the program asks for.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"
#include "support/source_files.h"

namespace {

using tralindo::ToUtf8;

std::vector<uint8_t> ReadTable() {
  return tralindo::testing::ReadSourceFile("assets/Translation.Ini");
}

// The code units after the byte-order mark.
std::u16string CodeUnitsAfterMark(const std::vector<uint8_t>& bytes) {
  // Skips the first two bytes, which the format test expects to be the mark FF FE, and joins each
  // following byte pair low byte first, so 0x48 0x00 becomes u'H'. An odd trailing byte is
  // dropped, and input of two bytes or fewer gives the empty string.
  std::u16string units;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
  }
  return units;
}

// Only CR LF separates lines; a lone CR or LF stays inside its line. Text ending in CR LF yields a
// final empty line, and the empty text yields one empty line: u"a\r\nb\r\n" gives {"a", "b", ""}.
std::vector<std::u16string> SplitLines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(u"\r\n", start);
    if (end == std::u16string::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
}

// A header has exactly one '[' at the front and one ']' at the end, so "[a]b]" and "[a[b]" are
// rejected while "[]" counts as a header with an empty name.
bool IsHeader(const std::u16string& line) {
  return line.size() >= 2 && line.front() == u'[' && line.back() == u']' &&
         line.find(u'[', 1) == std::u16string::npos && line.find(u']') == line.size() - 1;
}

// An empty line also counts as blank, since find_first_not_of then finds nothing.
bool IsBlank(const std::u16string& line) {
  return line.find_first_not_of(u" \t") == std::u16string::npos;
}

// The reader's lookup: the first entry `key` in the first section named
// `section`; the section ends at the next line holding "[".
std::optional<std::u16string> Lookup(const std::vector<std::u16string>& lines,
                                     const std::u16string& section, const std::u16string& key) {
  // Lines before the wanted header are skipped unread, whatever they hold.
  bool inside = false;
  for (const std::u16string& line : lines) {
    // This runs before the header test, so once inside, any line holding '[' ends the search,
    // including a second header of the same section; later sections of that name are never
    // reached.
    if (inside && line.find(u'[') != std::u16string::npos) return std::nullopt;
    if (inside) {
      // Key and value split at the first '=', so "72=a=b=c" has the value "a=b=c". Keys compare
      // exactly, so " 71" or "071" never match "71".
      const size_t eq = line.find(u'=');
      const std::u16string keyPart =
          eq == std::u16string::npos ? std::u16string() : line.substr(0, eq);
      if (keyPart == key) return line.substr(eq + 1);
    }
    if (line == u"[" + section + u"]") inside = true;
  }
  return std::nullopt;
}

struct Entry {
  std::u16string key;
  // Indexed in the same order as kSections, which the loops below rely on.
  std::u16string texts[4];  // Deutsch, English, Swedish, Czech
};

// Also the exact order the headers must appear in the file.
const std::u16string kSections[4] = {u"Deutsch", u"English", u"Swedish", u"Czech"};

const std::vector<Entry>& ProgramEntries() {
  // Built once on first use and shared by all tests.
  static const std::vector<Entry> entries = {
      {u"10", {u"Hilfe", u"Help", u"Hjälp", u"Nápověda"}},
      {u"51", {u"Anspielen", u"Play test", u"Spela test", u"Zahrát"}},
      {u"52", {u"Vorspielen", u"Play all", u"Spela allt", u"Přehrát"}},
      {u"53", {u"Prime", u"Unison", u"Prim", u"Prima"}},
      {u"54", {u"Sekunde", u"Second", u"Sekund", u"Sekunda"}},
      {u"55", {u"Terz", u"Third", u"Ters", u"Tercie"}},
      {u"56", {u"Quarte", u"Fourth", u"Kvart", u"Kvarta"}},
      {u"57", {u"Quinte", u"Fifth", u"Kvint", u"Kvinta"}},
      {u"58", {u"Sexte", u"Sixth", u"Sext", u"Sexta"}},
      {u"59", {u"Oktave", u"Octave", u"Oktav", u"Oktáva"}},
      {u"60", {u"kleine|Sekunde", u"Minor|Second", u"Liten|Sekund", u"Malá|Sekunda"}},
      {u"61", {u"große|Sekunde", u"Major|Second", u"Stor|Sekund", u"Velká|Sekunda"}},
      {u"62", {u"kleine|Terz", u"Minor|Third", u"Liten|Ters", u"Malá|Tercie"}},
      {u"63", {u"große|Terz", u"Major|Third", u"Stor|Ters", u"Velká|Tercie"}},
      {u"64", {u"Tritonus", u"Tritone", u"Tritonus", u"Triton"}},
      {u"65", {u"Bass", u"Bass", u"Bas", u"Bass"}},
      {u"66", {u"Tenor", u"Tenor", u"Tenor", u"Tenor"}},
      {u"67", {u"Alt", u"Contralto", u"Alt", u"Alt"}},
      {u"68", {u"Sopran", u"Soprano", u"Sopran", u"Soprán"}},
      {u"69",
       {u"Zuerst OpenAl Treiber installieren oder Handbuch lesen",
        u"First install OpenAL Driver Or read manual",
        u"Installera först drivrutinen OpenAL eller se handboken",
        u"Nejdříve instalovat OpenAL ovladač nebo přečíst návod"}},
      {u"70",
       {u"Jetzt bitte Tralindo erneut starten!", u"Please restart Tralindo now!",
        u"Vänligen starta om Tralindo nu!", u"Prosím, nyní restartovat Tralindo!"}},
      {u"71", {u"Rudivarizururi", u"Dozuviz Ovuvave", u"Zozizodivor", u"Durodaz odedoror"}},
  };
  return entries;
}

class TranslationTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes_ = ReadTable();
    // A failed ASSERT in SetUp ends the test before its body runs, so the tests below may index
    // bytes_[0] and bytes_[1].
    ASSERT_GE(bytes_.size(), 2u) << "assets/Translation.Ini missing or empty under "
                                 << tralindo::testing::SourceDir();
    lines_ = SplitLines(CodeUnitsAfterMark(bytes_));
  }
  std::vector<uint8_t> bytes_;
  std::vector<std::u16string> lines_;
};

TEST_F(TranslationTableTest, IsUtf16LittleEndianWithMarkAndCrLfBetweenLines) {
  // FF FE is the UTF-16 little-endian byte-order mark.
  EXPECT_EQ(bytes_[0], 0xFF);
  EXPECT_EQ(bytes_[1], 0xFE);
  ASSERT_EQ(bytes_.size() % 2, 0u) << "odd byte count: not whole UTF-16 code units";
  const std::u16string text = CodeUnitsAfterMark(bytes_);
  // No second mark, no stray CR or LF, no other control characters.
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    EXPECT_NE(c, u'\uFEFF') << "byte-order mark inside the text at " << i;
    if (c == u'\r') {
      // Every CR must start a CR LF pair and every LF must end one, so SplitLines sees exactly the
      // line ends the reader sees.
      EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == u'\n') << "CR without LF at " << i;
    } else if (c == u'\n') {
      EXPECT_TRUE(i > 0 && text[i - 1] == u'\r') << "LF without CR at " << i;
    } else if (c != u'\t') {
      EXPECT_GE(c, u' ') << "control character at " << i;
    }
    // A high surrogate (D800 to DBFF) must be followed by a low one (DC00 to DFFF), and a low one
    // must follow a high one.
    if (c >= 0xD800 && c < 0xDC00) {
      EXPECT_TRUE(i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
          << "unpaired surrogate at " << i;
    } else if (c >= 0xDC00 && c < 0xE000) {
      EXPECT_TRUE(i > 0 && text[i - 1] >= 0xD800 && text[i - 1] < 0xDC00)
          << "unpaired surrogate at " << i;
    }
  }
  ASSERT_FALSE(text.empty());
  // A trailing line end would make the reader see one more, empty, last line.
  EXPECT_NE(text.back(), u'\n') << "the last line must have no line end";
  EXPECT_NE(text.back(), u'\r') << "the last line must have no line end";
  // The reader's line cache holds 10,000 lines; lines past it are never loaded.
  EXPECT_LE(lines_.size(), 10000u) << "more lines than the reader caches";
}

TEST_F(TranslationTableTest, SectionsComeInOrderAndEveryOtherLineIsEntryCommentOrBlank) {
  std::vector<std::u16string> headers;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const std::u16string& line = lines_[i];
    const std::string where = "line " + std::to_string(i) + ": " + ToUtf8(line);
    if (IsHeader(line)) {
      headers.push_back(line.substr(1, line.size() - 2));
      continue;
    }
    // Such a line would end the reader's section early, hiding every entry after it.
    EXPECT_EQ(line.find(u'['), std::u16string::npos) << where << " holds '[' but is no header";
    if (headers.empty()) {
      // IsBlank is tested first, so front() is never called on an empty line.
      EXPECT_TRUE(IsBlank(line) || line.front() == u';')
          << where << " lies before the first section";
    }
    if (IsBlank(line)) continue;
    if (line.front() == u';') {
      // Lookup gives ';' no meaning, so a comment holding '=' would be read as an entry whose key
      // begins with ';'.
      EXPECT_EQ(line.find(u'='), std::u16string::npos) << where << " is a comment holding '='";
      continue;
    }
    const size_t eq = line.find(u'=');
    ASSERT_NE(eq, std::u16string::npos) << where << " is neither entry, comment nor blank";
    const std::u16string key = line.substr(0, eq);
    ASSERT_FALSE(key.empty()) << where;
    // Keys are decimal without a leading zero, so they equal the text of the integer the program
    // asks for: "071" would never be found as 71.
    EXPECT_NE(key.front(), u'0') << where << " key with a leading zero";
    for (char16_t c : key) EXPECT_TRUE(c >= u'0' && c <= u'9') << where << " key is not decimal";
  }
  const std::vector<std::u16string> expected(std::begin(kSections), std::end(kSections));
  // Exactly these four, in this order, so no section is repeated; the reader reads only the first
  // one of a name.
  EXPECT_EQ(headers, expected);
}

TEST_F(TranslationTableTest, EveryProgramTextIsFoundInEveryLanguageByTheReadersRules) {
  for (const Entry& entry : ProgramEntries()) {
    for (int s = 0; s < 4; ++s) {
      const std::optional<std::u16string> value = Lookup(lines_, kSections[s], entry.key);
      ASSERT_TRUE(value.has_value())
          << "key " << ToUtf8(entry.key) << " missing in " << ToUtf8(kSections[s]);
      // Both sides are compared as UTF-8 so a failure prints readable text.
      EXPECT_EQ(ToUtf8(*value), ToUtf8(entry.texts[s]))
          << "key " << ToUtf8(entry.key) << " in " << ToUtf8(kSections[s]);
    }
  }
}

TEST_F(TranslationTableTest, GermanSearchByValueFindsEachProgramTextAtItsOwnKey) {
  // The program finds a German text's key by reading keys 1 to 998 of the
  // German section in order; the lowest key holding that value wins.
  std::map<std::u16string, int> firstKeyOfValue;
  // Calls Lookup once per key, each time scanning from the top, just as the program reads each key
  // on its own.
  for (int k = 1; k <= 998; ++k) {
    const std::u16string key = tralindo::StringFromInt(k);
    if (std::optional<std::u16string> value = Lookup(lines_, u"Deutsch", key)) {
      // emplace leaves an existing value untouched, so the lowest key wins: a value at keys 10 and
      // 200 stays mapped to 10.
      firstKeyOfValue.emplace(*value, k);
    }
  }
  int highest = 0;
  for (const Entry& entry : ProgramEntries()) {
    const auto found = firstKeyOfValue.find(entry.texts[0]);
    ASSERT_TRUE(found != firstKeyOfValue.end())
        << "no German entry holds " << ToUtf8(entry.texts[0]);
    EXPECT_EQ(std::to_string(found->second), ToUtf8(entry.key)) << ToUtf8(entry.texts[0]);
    highest = std::max(highest, found->second);
  }
  // The title word, translated on every redraw, has the highest key the
  // program's texts reach.
  EXPECT_EQ(firstKeyOfValue.at(u"Rudivarizururi"), highest);
}

TEST_F(TranslationTableTest, GermanTextsAreUniqueInTheirSection) {
  std::map<std::u16string, std::u16string> keyOfValue;
  bool inside = false;
  for (const std::u16string& line : lines_) {
    if (IsHeader(line)) {
      // Unlike Lookup, every [Deutsch] header reopens the section here.
      inside = line == u"[Deutsch]";
      continue;
    }
    const size_t eq = line.find(u'=');
    // The '=' test comes before front(), so empty lines, which hold no '=', are skipped without
    // indexing them.
    if (!inside || eq == std::u16string::npos || line.front() == u';') continue;
    const std::u16string key = line.substr(0, eq);
    const std::u16string value = line.substr(eq + 1);
    // On a duplicate, emplace returns the earlier entry, so the message names both keys.
    const auto [it, inserted] = keyOfValue.emplace(value, key);
    EXPECT_TRUE(inserted) << "German text " << ToUtf8(value) << " at keys " << ToUtf8(it->second)
                          << " and " << ToUtf8(key);
  }
}

}  // namespace
