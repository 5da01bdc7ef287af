#include "localization/translation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "localization/localization_services.h"
#include "localization/localization_state.h"
#include "platform/embedded_archive.h"
#include "support/fakes.h"

namespace tralindo {
namespace {

// The state as start-up leaves it before the first text is translated: the
// archive registered, the tables allocated, the language table filled and the
// table read from the archive. The language hook counts its calls.
struct TranslationFixture {
  testing::FakePlatform fake;
  LocalizationState loc;
  LocalizationServices services{fake.streams, fake.console, fake.input};
  Text tableFile = u"ZIP::Incbin::RB5.ZIP//translation.ini";
  int32_t languageChanges = 0;
  TranslationFixture() {
    fake.streams.RegisterIncbin(u"RB5.ZIP", EmbeddedArchiveData(), EmbeddedArchiveSize());
    AllocateTranslationTables(loc);
    FillLanguageTable(loc);
    loc.OnLanguageChanged = [this] { ++languageChanges; };
  }
  Text T(const Text& text) { return Translate(loc, services, tableFile, text); }
  void Next() { NextLanguage(loc, fake.console); }
  std::vector<std::string> LastLines(size_t n) const {
    const auto& lines = fake.console.lines;
    return std::vector<std::string>(lines.end() - static_cast<long>(std::min(n, lines.size())),
                                    lines.end());
  }
};

TEST(Translate, EmptyTextIsNotLookedUp) {
  TranslationFixture f;
  EXPECT_EQ(f.T(u""), u"");
  EXPECT_TRUE(f.fake.console.lines.empty());
  EXPECT_TRUE(f.loc.IniLines.empty());
}

TEST(Translate, FirstLookupLoadsTheTableAndReportsTheKey) {
  TranslationFixture f;
  EXPECT_EQ(f.T(u"Hilfe"), u"Hilfe");
  // Every table line is printed while it loads, then the two lookup lines.
  ASSERT_GT(f.fake.console.lines.size(), 2u);
  EXPECT_EQ(f.fake.console.lines.front(), "[Deutsch]");
  EXPECT_EQ(f.LastLines(2),
            (std::vector<std::string>{"gefunden wird nicht !10!", "ergebniss: Hilfe"}));
  EXPECT_EQ(f.loc.SourceTextByKey[10], u"Hilfe");
  EXPECT_EQ(f.loc.HighestKey, 10);

  f.fake.console.Clear();
  EXPECT_EQ(f.T(u"Hilfe"), u"Hilfe");
  EXPECT_TRUE(f.fake.console.lines.empty());
}

TEST(Translate, TitleWordInEveryLanguage) {
  TranslationFixture f;
  auto& loc = f.loc;
  EXPECT_EQ(f.T(u"Rudivarizururi"), u"Rudivarizururi");
  f.fake.console.Clear();
  f.Next();
  EXPECT_EQ(f.fake.console.lines.front(), "lastsprach71");
  EXPECT_EQ(loc.CurrentLanguage, u"English");
  EXPECT_EQ(loc.CurrentManual, u"English");
  EXPECT_EQ(f.T(u"Rudivarizururi"), u"Dozuviz Ovuvave");
  // The hook makes the translated parts again, once per change.
  EXPECT_EQ(f.languageChanges, 1);

  f.Next();
  EXPECT_EQ(loc.CurrentLanguage, u"Swedish");
  EXPECT_EQ(loc.CurrentManual, u"English");
  EXPECT_EQ(f.T(u"Rudivarizururi"), u"Zozizodivor");

  f.Next();
  EXPECT_EQ(loc.CurrentLanguage, u"Czech");
  EXPECT_EQ(loc.CurrentManual, u"Czech");
  EXPECT_EQ(f.T(u"Rudivarizururi"), u"Durodaz odedoror");

  f.Next();
  EXPECT_EQ(loc.CurrentLanguage, u"Deutsch");
  EXPECT_EQ(loc.CurrentManual, u"Deutsch");
  EXPECT_EQ(loc.LanguageIndex, 0);
  EXPECT_EQ(f.languageChanges, 4);
  EXPECT_EQ(f.T(u"Rudivarizururi"), u"Rudivarizururi");
  EXPECT_EQ(f.T(u"Sopran"), u"Sopran");
}

TEST(Translate, LanguageChangeEmptiesTheCachesButTheHighestKey) {
  TranslationFixture f;
  auto& loc = f.loc;
  f.T(u"Rudivarizururi");
  f.Next();
  f.fake.console.Clear();
  EXPECT_EQ(f.T(u"Sopran"), u"Soprano");
  // The German side was emptied too, so the key is searched again.
  EXPECT_EQ(f.LastLines(2),
            (std::vector<std::string>{"gefunden wird nicht !68!", "ergebniss: Soprano"}));
  EXPECT_GE(loc.HighestKey, 71);
}

TEST(Translate, TwoLineLabelsKeepTheirBar) {
  TranslationFixture f;
  f.Next();
  EXPECT_EQ(f.T(u"gro\u00dfe|Terz"), u"Major|Third");
  EXPECT_EQ(f.T(u"kleine|Sekunde"), u"Minor|Second");
  f.Next();
  f.Next();
  EXPECT_EQ(f.T(u"gro\u00dfe|Terz"), u"Velk\u00e1|Tercie");
}

TEST(Translate, TextsWithoutAGermanEntryGiveTheEmptyText) {
  for (const Text& text :
       {Text(u"hilfe"), Text(u"Hilfe "), Text(u" Hilfe"), Text(u"Gibt es nicht")}) {
    TranslationFixture f;
    EXPECT_EQ(f.T(text), u"");
    EXPECT_EQ(f.LastLines(2), (std::vector<std::string>{
                                  "gefunden wird nicht !" + ToUtf8(text) + "!", "ergebniss: "}));
    EXPECT_EQ(f.loc.HighestKey, 0);
    // Nothing is cached for it: the next call searches and prints again.
    f.fake.console.Clear();
    EXPECT_EQ(f.T(text), u"");
    EXPECT_EQ(f.fake.console.lines.size(), 2u);
  }
}

TEST(Translate, AnUnreadableTableRaisesTheStreamError) {
  TranslationFixture f;
  f.tableFile = u"ZIP::Incbin::NOTHERE.ZIP//translation.ini";
  EXPECT_THROW(f.T(u"Hilfe"), RuntimeError);
}

}  // namespace
}  // namespace tralindo
