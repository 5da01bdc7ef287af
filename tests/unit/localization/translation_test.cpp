#include "localization/translation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/embedded_archive.h"
#include "support/fakes.h"
#include "trainer/program_state.h"
#include "trainer/startup.h"

namespace tralindo {
namespace {

// The state as start-up leaves it before the first text is translated: the
// archive registered, the tables allocated, the language table filled and the
// data path set to the archive.
struct TranslationFixture {
  testing::FakePlatform fake;
  ProgramState state;
  TranslationFixture() {
    fake.streams.RegisterIncbin(u"RB5.ZIP", EmbeddedArchiveData(), EmbeddedArchiveSize());
    AllocateStartupTables(state);
    FillLanguageTable(state);
    state.resources.DataPath = u"ZIP::Incbin::RB5.ZIP//";
  }
  Text T(const Text& text) { return Translate(state, fake.platform, text); }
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
  EXPECT_TRUE(f.state.localization.IniLines.empty());
}

TEST(Translate, FirstLookupLoadsTheTableAndReportsTheKey) {
  TranslationFixture f;
  EXPECT_EQ(f.T(u"Hilfe"), u"Hilfe");
  // Every table line is printed while it loads, then the two lookup lines.
  ASSERT_GT(f.fake.console.lines.size(), 2u);
  EXPECT_EQ(f.fake.console.lines.front(), "[Deutsch]");
  EXPECT_EQ(f.LastLines(2),
            (std::vector<std::string>{"gefunden wird nicht !10!", "ergebniss: Hilfe"}));
  EXPECT_EQ(f.state.localization.SourceTextByKey[10], u"Hilfe");
  EXPECT_EQ(f.state.localization.HighestKey, 10);

  f.fake.console.Clear();
  EXPECT_EQ(f.T(u"Hilfe"), u"Hilfe");
  EXPECT_TRUE(f.fake.console.lines.empty());
}

TEST(Translate, TitleWordInEveryLanguage) {
  TranslationFixture f;
  auto& loc = f.state.localization;
  EXPECT_EQ(f.T(u"Rudivarizururi"), u"Rudivarizururi");
  f.fake.console.Clear();
  NextLanguage(f.state, f.fake.platform);
  EXPECT_EQ(f.fake.console.lines.front(), "lastsprach71");
  EXPECT_EQ(loc.CurrentLanguage, u"English");
  EXPECT_EQ(loc.CurrentManual, u"English");
  EXPECT_EQ(f.T(u"Rudivarizururi"), u"Dozuviz Ovuvave");
  // The buttons are made again in the new language.
  ASSERT_NE(f.state.Buttons[1], nullptr);
  EXPECT_EQ(f.state.Buttons[1]->Text, u"Help");

  NextLanguage(f.state, f.fake.platform);
  EXPECT_EQ(loc.CurrentLanguage, u"Swedish");
  EXPECT_EQ(loc.CurrentManual, u"English");
  EXPECT_EQ(f.T(u"Rudivarizururi"), u"Zozizodivor");

  NextLanguage(f.state, f.fake.platform);
  EXPECT_EQ(loc.CurrentLanguage, u"Czech");
  EXPECT_EQ(loc.CurrentManual, u"Czech");
  EXPECT_EQ(f.T(u"Rudivarizururi"), u"Durodaz odedoror");

  NextLanguage(f.state, f.fake.platform);
  EXPECT_EQ(loc.CurrentLanguage, u"Deutsch");
  EXPECT_EQ(loc.CurrentManual, u"Deutsch");
  EXPECT_EQ(loc.LanguageIndex, 0);
  EXPECT_EQ(f.T(u"Rudivarizururi"), u"Rudivarizururi");
  EXPECT_EQ(f.T(u"Sopran"), u"Sopran");
}

TEST(Translate, LanguageChangeEmptiesTheCachesButTheHighestKey) {
  TranslationFixture f;
  auto& loc = f.state.localization;
  f.T(u"Rudivarizururi");
  NextLanguage(f.state, f.fake.platform);
  f.fake.console.Clear();
  EXPECT_EQ(f.T(u"Sopran"), u"Soprano");
  // The German side was emptied too, so the key is searched again.
  EXPECT_EQ(f.LastLines(2),
            (std::vector<std::string>{"gefunden wird nicht !68!", "ergebniss: Soprano"}));
  EXPECT_GE(loc.HighestKey, 71);
}

TEST(Translate, TwoLineLabelsKeepTheirBar) {
  TranslationFixture f;
  NextLanguage(f.state, f.fake.platform);
  EXPECT_EQ(f.T(u"gro\u00dfe|Terz"), u"Major|Third");
  EXPECT_EQ(f.T(u"kleine|Sekunde"), u"Minor|Second");
  NextLanguage(f.state, f.fake.platform);
  NextLanguage(f.state, f.fake.platform);
  EXPECT_EQ(f.T(u"gro\u00dfe|Terz"), u"Velk\u00e1|Tercie");
}

TEST(Translate, TextsWithoutAGermanEntryGiveTheEmptyText) {
  for (const Text& text :
       {Text(u"hilfe"), Text(u"Hilfe "), Text(u" Hilfe"), Text(u"Gibt es nicht")}) {
    TranslationFixture f;
    EXPECT_EQ(f.T(text), u"");
    EXPECT_EQ(f.LastLines(2), (std::vector<std::string>{
                                  "gefunden wird nicht !" + ToUtf8(text) + "!", "ergebniss: "}));
    EXPECT_EQ(f.state.localization.HighestKey, 0);
    // Nothing is cached for it: the next call searches and prints again.
    f.fake.console.Clear();
    EXPECT_EQ(f.T(text), u"");
    EXPECT_EQ(f.fake.console.lines.size(), 2u);
  }
}

TEST(Translate, AnUnreadableTableRaisesTheStreamError) {
  TranslationFixture f;
  f.state.resources.DataPath = u"ZIP::Incbin::NOTHERE.ZIP//";
  EXPECT_THROW(f.T(u"Hilfe"), RuntimeError);
}

}  // namespace
}  // namespace tralindo
