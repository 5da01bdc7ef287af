/*
 * Tests ReadIniValue by registering table bytes as an embedded block in a fake platform and
 * reading them through "incbin::table". The first read loads the file into the LocalizationState's
 * line cache, prints each line to the fake console and polls the Escape key; later reads on the
 * same state only search the cache. The cases cover the lookup rules, the line rules (a line ends
 * at CR, the next starts after LF), the end of a last line without CR, stopping on Escape, the
 * 10,000-line cap and the error for an unreadable stream.
 */
#include "localization/ini_reader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "localization/localization_services.h"
#include "localization/localization_state.h"
#include "localization/translation.h"
#include "platform/runtime_error.h"
#include "support/fakes.h"
#include "support/param_names.h"

namespace tralindo {
namespace {

// UTF-16 little endian with the byte-order mark FF FE.
std::vector<uint8_t> Utf16WithMark(const Text& text) {
  // The mark comes first, then each code unit low byte first.
  std::vector<uint8_t> bytes{0xFF, 0xFE};
  for (char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  return bytes;
}
// Without a mark each byte is one character.
std::vector<uint8_t> Bytes(const std::string& text) {
  // Fed to the reader without a mark, to show the line rules on single-byte text.
  return std::vector<uint8_t>(text.begin(), text.end());
}

// A table registered as an embedded block and read through "incbin::table".
struct ReaderFixture {
  testing::FakePlatform fake;
  LocalizationState loc;
  LocalizationServices services{fake.streams, fake.console, fake.input};
  std::vector<uint8_t> table;
  // The bytes are held by the fixture, so the pointer passed to RegisterIncbin stays valid as long
  // as the fixture lives.
  explicit ReaderFixture(std::vector<uint8_t> bytes) : table(std::move(bytes)) {
    AllocateTranslationTables(loc);
    fake.streams.RegisterIncbin(u"table", table.data(), table.size());
  }
  Text Read(const Text& section, const Text& key) {
    // Each Read uses the same state, so only the first one loads the file.
    return ReadIniValue(loc, services, u"incbin::table", section, key);
  }
};

// Covers a comment and an entry before any section, extra '=' signs, kept blanks, an empty value,
// blank and tab-only lines, a repeated [Deutsch], a duplicate key, a line holding '[' inside
// [Swedish] and a last line without line end.
const Text kTable =
    u"; before any section\r\n10=outside\r\n[Deutsch]\r\n10=Hilfe\r\n71=Rudivarizururi\r\n"
    u"72=a=b=c\r\n73=  blanks kept \r\n74=\r\n\r\n\t\r\n[English]\r\n10=Help\r\n75=only English\r\n"
    u"[Deutsch]\r\n76=second Deutsch\r\n[Swedish]\r\n71=Zozizodivor\r\n71=duplicate\r\n"
    u"77=before\r\n78 x [note\r\n79=after\r\n[Czech]\r\n10=N\u00e1pov\u011bda";

struct ReadCase {
  std::string name;
  Text section;
  Text key;
  Text expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadIniValueTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadIniValueTest, FindsTheFirstEntryOfTheFirstSection) {
  const ReadCase& c = GetParam();
  // A new fixture per case, so no case sees another's cache.
  ReaderFixture f(Utf16WithMark(kTable));
  EXPECT_EQ(f.Read(c.section, c.key), c.expected);
}

// An expected empty text stands for "not found"; "EmptyValue" shows an empty value reads the same
// way.
INSTANTIATE_TEST_SUITE_P(
    Entries, ReadIniValueTest,
    ::testing::Values(ReadCase{"Found", u"Deutsch", u"10", u"Hilfe"},
                      ReadCase{"FoundInLaterSection", u"Swedish", u"71", u"Zozizodivor"},
                      ReadCase{"NonAsciiValue", u"Czech", u"10", u"N\u00e1pov\u011bda"},
                      ReadCase{"LowerCaseSection", u"swedish", u"71", u""},
                      ReadCase{"KeyWithBlank", u"Swedish", u" 71", u""},
                      ReadCase{"KeyWithLeadingZero", u"Swedish", u"071", u""},
                      ReadCase{"FurtherEqualsBelongToTheValue", u"Deutsch", u"72", u"a=b=c"},
                      ReadCase{"BlanksKept", u"Deutsch", u"73", u"  blanks kept "},
                      ReadCase{"EmptyValue", u"Deutsch", u"74", u""},
                      ReadCase{"KeyOfAnotherSection", u"Deutsch", u"75", u""},
                      ReadCase{"OnlyTheFirstHeaderOpens", u"Deutsch", u"76", u""},
                      ReadCase{"LinesBeforeAnySection", u"Nothing", u"10", u""},
                      ReadCase{"FirstDuplicateKeyWins", u"Swedish", u"71", u"Zozizodivor"},
                      ReadCase{"EntryBeforeABracketLine", u"Swedish", u"77", u"before"},
                      ReadCase{"BracketInsideEndsTheSection", u"Swedish", u"79", u""},
                      ReadCase{"LastLineWithoutLineEnd", u"Czech", u"10", u"N\u00e1pov\u011bda"},
                      ReadCase{"MissingSection", u"Polish", u"10", u""}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST(ReadIniValue, LoadsOncePrintingEveryLine) {
  ReaderFixture f(Utf16WithMark(u"[A]\r\n1=x\r\n\r\nlast"));
  EXPECT_EQ(f.Read(u"A", u"1"), u"x");
  // Four lines, "[A]", "1=x", "", "last"; IniLineCount holds the index of the last one, 3, and the
  // cache keeps its size of 10,000.
  EXPECT_EQ(f.fake.console.lines, (std::vector<std::string>{"[A]", "1=x", "", "last"}));
  EXPECT_EQ(f.loc.IniLineCount, 3);
  EXPECT_EQ(f.loc.IniFileName, u"incbin::table");
  EXPECT_EQ(f.loc.IniLines.size(), 10000u);
  f.fake.console.Clear();
  EXPECT_EQ(f.Read(u"A", u"2"), u"");
  EXPECT_TRUE(f.fake.console.lines.empty());
  // Escape is asked for after each line that has a line end.
  EXPECT_EQ(f.fake.input.keyQueries, (std::vector<int32_t>{27, 27, 27}));
}

struct LineEndCase {
  std::string name;
  std::string text;
  std::vector<std::string> lines;
};

void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.name; }

class LineEndTest : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(LineEndTest, LinesEndAtCrAndStartAfterLf) {
  const LineEndCase& c = GetParam();
  ReaderFixture f(Bytes(c.text));
  f.Read(u"x", u"1");
  EXPECT_EQ(f.fake.console.lines, c.lines);
  // Again the index of the last line, one less than the number printed.
  EXPECT_EQ(f.loc.IniLineCount, static_cast<int32_t>(c.lines.size()) - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LineEndTest,
    ::testing::Values(LineEndCase{"CrLf", "a\r\nb\r\nc", {"a", "b", "c"}},
                      // Without CR a line runs on to the end rule: here the end of the text.
                      LineEndCase{"LfOnly", "a\nb\nc", {"a\nb\nc", "b\nc", "c"}},
                      // Without LF there is one line, ending at its first CR.
                      LineEndCase{"CrOnly", "a\rb\rc", {"a"}},
                      LineEndCase{"EndsWithLineEnd", "a\r\nb\r\n", {"a", "b", ""}},
                      LineEndCase{"Empty", "", {""}},
                      LineEndCase{"CrLaterThanLf", "ab\ncd\r\nef", {"ab\ncd", "cd", "ef"}}),
    [](const ::testing::TestParamInfo<LineEndCase>& info) { return info.param.name; });

TEST(ReadIniValue, ReadsUtf16WithMarkAndPlainBytesAlike) {
  ReaderFixture utf16(Utf16WithMark(u"[S]\r\n5=v"));
  ReaderFixture plain(Bytes("[S]\r\n5=v"));
  EXPECT_EQ(utf16.Read(u"S", u"5"), u"v");
  EXPECT_EQ(plain.Read(u"S", u"5"), u"v");
  EXPECT_EQ(utf16.fake.console.lines, plain.fake.console.lines);
}

// A last line without CR ends where a CR at position 9,999 would end it.
struct EndRuleCase {
  size_t lastLineStart;  // position of the last line, counted from 1
  size_t textLength;
  size_t expectedLength;
};

class EndRuleTest : public ::testing::TestWithParam<EndRuleCase> {};

TEST_P(EndRuleTest, LongLastLine) {
  const EndRuleCase c = GetParam();
  // Lines of "x" padding up to the last line's start, then the last line of 'y'.
  std::string text;
  // Adds lines of at most 50 'x' and CR LF while three or more places remain; with two left it
  // adds "x\n", with one just "\n", so the last line starts exactly at lastLineStart.
  while (text.size() + 1 < c.lastLineStart) {
    const size_t room = c.lastLineStart - 1 - text.size();
    if (room >= 3) {
      text += std::string(std::min<size_t>(room - 2, 50), 'x') + "\r\n";
    } else {
      text += std::string(room - 1, 'x') + "\n";  // LF alone also ends a line's start
    }
  }
  ASSERT_EQ(text.size() + 1, c.lastLineStart);
  text += std::string(c.textLength - text.size(), 'y');
  ReaderFixture f(Bytes(text));
  f.Read(u"x", u"1");
  const std::string& last = f.fake.console.lines.back();
  EXPECT_EQ(last.size(), c.expectedLength);
  // No 'x' shows that no padding line ran into the last line.
  EXPECT_EQ(last.find('x'), std::string::npos);
}

// A start at or before 9,999 gives the smaller of 9999 minus start and the characters left: 9990
// of 12000 gives 9, but 9990 of 9995 only 6. A start from 10,000 on runs to the end: 10000 of
// 12000 gives 2001.
INSTANTIATE_TEST_SUITE_P(Positions, EndRuleTest,
                         ::testing::Values(EndRuleCase{1, 12000, 9998}, EndRuleCase{9990, 12000, 9},
                                           EndRuleCase{9990, 9995, 6}, EndRuleCase{9998, 12000, 1},
                                           EndRuleCase{9999, 12000, 0},
                                           EndRuleCase{10000, 12000, 2001},
                                           EndRuleCase{12301, 12308, 8}),
                         [](const ::testing::TestParamInfo<EndRuleCase>& info) {
                           return ::tralindo::testing::CaseName("last_line_at",
                                                                info.param.lastLineStart, "of",
                                                                info.param.textLength);
                         });

TEST(ReadIniValue, EscapeStopsTheLoadingAndIsUsedUp) {
  ReaderFixture f(Bytes("[S]\r\n1=a\r\n2=b\r\n3=c"));
  // A press waiting when the loading begins is found by the poll after line 0.
  f.fake.input.keyHits[27] = 1;
  EXPECT_EQ(f.Read(u"S", u"1"), u"");
  EXPECT_EQ(f.fake.console.lines, (std::vector<std::string>{"[S]"}));
  EXPECT_EQ(f.loc.IniLineCount, 1);
  EXPECT_EQ(f.fake.input.keyHits.count(27), 0u);
  EXPECT_EQ(f.fake.input.keyQueries, (std::vector<int32_t>{27}));
  // The file is not loaded again: its later lines are never found.
  EXPECT_EQ(f.Read(u"S", u"2"), u"");
  EXPECT_EQ(f.fake.console.lines.size(), 1u);
}

TEST(ReadIniValue, StopsAtTheCacheSize) {
  std::string text;
  for (int i = 0; i < 10050; ++i) text += "l" + std::to_string(i) + "\r\n";
  text = "[S]\r\n" + text + "[T]\r\n1=t";
  ReaderFixture f(Bytes(text));
  EXPECT_EQ(f.Read(u"T", u"1"), u"");
  EXPECT_EQ(f.fake.console.lines.size(), 10000u);
  EXPECT_EQ(f.loc.IniLineCount, 9999);
  EXPECT_EQ(f.loc.IniLines.size(), 10000u);
  EXPECT_EQ(f.loc.IniLines[9999], u"l9998");
}

TEST(ReadIniValue, AnUnreadableTableRaisesTheStreamError) {
  testing::FakePlatform fake;
  LocalizationState loc;
  AllocateTranslationTables(loc);
  try {
    ReadIniValue(loc, LocalizationServices{fake.streams, fake.console, fake.input},
                 u"incbin::missing", u"Deutsch", u"10");
    // Reached only if no exception was thrown.
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(std::string(e.what()), "Error reading from stream");
  }
}

}  // namespace
}  // namespace tralindo
