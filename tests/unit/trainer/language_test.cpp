/*
 * Checks that Translate reads the translation table of the data folder, and that a language change
 * rebuilds the buttons only after ConnectLanguageHook has been called. Each test builds a fresh
 * LanguageFixture, which registers the program's embedded archive and points DataPath into it.
 */
#include "trainer/language.h"

#include <gtest/gtest.h>

#include "localization/translation.h"
#include "platform/embedded_archive.h"
#include "support/fakes.h"
#include "trainer/knopf_type.h"
#include "trainer/program_state.h"
#include "trainer/screen_resources.h"

namespace tralindo {
namespace {

// The program state as start-up leaves it before the first text is
// translated, the archive registered as the data folder.
struct LanguageFixture {
  testing::FakePlatform fake;
  ProgramState state;
  LanguageFixture() {
    // Registered under the name that DataPath below uses after its ZIP::Incbin:: prefix.
    fake.streams.RegisterIncbin(u"RB5.ZIP", EmbeddedArchiveData(), EmbeddedArchiveSize());
    AllocateStartupTables(state);
    AllocateAnalysisTables(state);
    FillLanguageTable(state.localization);
    state.resources.DataPath = u"ZIP::Incbin::RB5.ZIP//";
  }
};

TEST(TrainerLanguage, TranslateReadsTheTableOfTheDataFolder) {
  LanguageFixture f;
  // In the start-up language, Hilfe translates to itself.
  EXPECT_EQ(Translate(f.state, f.fake.platform, u"Hilfe"), u"Hilfe");
  // The first call sets IniFileName to the data folder followed by translation.ini.
  EXPECT_EQ(f.state.localization.IniFileName, u"ZIP::Incbin::RB5.ZIP//translation.ini");
  f.state.localization.CurrentLanguage = u"English";
  f.state.localization.TranslationByKey[10].clear();
  EXPECT_EQ(Translate(f.state, f.fake.platform, u"Hilfe"), u"Help");
}

TEST(TrainerLanguage, TheConnectedHookMakesTheButtonsAgainInTheNewLanguage) {
  LanguageFixture f;
  ConnectLanguageHook(f.state, f.fake.platform);
  // The first step after start-up goes to English, and with the hook connected it also creates
  // Buttons[1].
  NextLanguage(f.state, f.fake.platform);
  EXPECT_EQ(f.state.localization.CurrentLanguage, u"English");
  ASSERT_NE(f.state.Buttons[1], nullptr);
  EXPECT_EQ(f.state.Buttons[1]->Text, u"Help");

  // It takes two more steps to reach Czech, so one language lies between English and Czech.
  NextLanguage(f.state, f.fake.platform);
  NextLanguage(f.state, f.fake.platform);
  EXPECT_EQ(f.state.localization.CurrentLanguage, u"Czech");
  // The test compares against Translate rather than a literal, so the Czech wording is not fixed
  // here.
  EXPECT_EQ(f.state.Buttons[1]->Text, Translate(f.state, f.fake.platform, u"Hilfe"));
  EXPECT_NE(f.state.Buttons[1]->Text, u"Help");
}

TEST(TrainerLanguage, WithoutTheHookALanguageChangeLeavesTheButtons) {
  LanguageFixture f;
  NextLanguage(f.state, f.fake.platform);
  EXPECT_EQ(f.state.localization.CurrentLanguage, u"English");
  EXPECT_EQ(f.state.Buttons[1], nullptr);
}

}  // namespace
}  // namespace tralindo
