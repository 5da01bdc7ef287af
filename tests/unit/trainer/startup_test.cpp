#include "trainer/startup.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/embedded_archive.h"
#include "support/fakes.h"
#include "trainer/program_state.h"

namespace tralindo {
namespace {

class StartupTest : public ::testing::Test {
 protected:
  StartupTest() {
    fake.streams.RegisterIncbin(u"RB5.ZIP", EmbeddedArchiveData(), EmbeddedArchiveSize());
  }

  // Runs Main until it ends; the status it ended with, or -1 for a fatal error
  // whose message lands in `error`.
  int RunMain() {
    try {
      Main(state, fake.platform);
    } catch (const ProgramEnded& ended) {
      return ended.status;
    } catch (const RuntimeError& e) {
      error = e.what();
      return -1;
    }
    return -2;  // Main does not return
  }

  // Presses Escape once the window shows its first frame: a press during
  // start-up would be taken by the loading of the translation table.
  void PressEscapeAfterStartUp(int presses) {
    fake.display.onPresent = [this, presses] {
      if (!pressed_) fake.input.keyHits[key::kEscape] = presses;
      pressed_ = true;
    };
  }

  bool Called(const std::string& call) const {
    return std::find(fake.al.calls.begin(), fake.al.calls.end(), call) != fake.al.calls.end();
  }

  testing::FakePlatform fake;
  ProgramState state;
  std::string error;
  bool pressed_ = false;
};

TEST_F(StartupTest, WithoutAPlaybackDeviceItEndsBeforeCaptureAndWindow) {
  fake.al.outputAvailable = false;
  EXPECT_EQ(RunMain(), -1);
  EXPECT_EQ(error, "No access to OpenAL Device !");
  EXPECT_EQ(fake.al.calls, std::vector<std::string>{"alcOpenDevice"});
  EXPECT_FALSE(fake.display.opened);
  // Decoding starts only once the devices and the window are open.
  EXPECT_TRUE(fake.audio.prefetchedUrls.empty());
  EXPECT_TRUE(fake.audio.loadedUrls.empty());
}

TEST_F(StartupTest, WithoutACaptureDeviceItEndsBeforeTheWindow) {
  fake.al.captureAvailable = false;
  EXPECT_EQ(RunMain(), -1);
  EXPECT_EQ(error, "No access to OpenAL capture Device !");
  EXPECT_TRUE(Called("alcCaptureOpenDevice 44100 4353 441000"));
  EXPECT_FALSE(Called("alcCaptureStart"));
  EXPECT_FALSE(fake.display.opened);
}

TEST_F(StartupTest, WithoutTheAudioLibraryItTakesTheInstallerPathAndOpensNothing) {
  fake.al.libraryLoaded = false;
  EXPECT_EQ(RunMain(), 0);
  EXPECT_TRUE(fake.al.calls.empty());
  EXPECT_FALSE(fake.audio.driversEnabled);
  EXPECT_TRUE(fake.audio.prefetchedUrls.empty());
  EXPECT_FALSE(fake.display.opened);
  EXPECT_EQ(fake.os.ApplicationTitle().size(), 97u);
}

TEST_F(StartupTest, EscapeEndsTheProgramAfterTheExerciseAndClosesTheDevicesInOrder) {
  PressEscapeAfterStartUp(3);
  EXPECT_EQ(RunMain(), 0);
  EXPECT_TRUE(fake.display.opened);
  EXPECT_EQ(fake.display.width, 660);
  EXPECT_EQ(fake.display.height, 760);
  EXPECT_EQ(fake.display.hertz, 60);
  EXPECT_TRUE(fake.audio.driversEnabled);
  EXPECT_EQ(state.audio.AudioDriverNames, fake.audio.driverNames);
  EXPECT_EQ(fake.random.seeds.size(), 2u);
  EXPECT_EQ(state.resources.DataPath, u"ZIP::Incbin::RB5.ZIP//");
  EXPECT_EQ(fake.os.ApplicationTitle().size(), 97u);
  ASSERT_GE(fake.al.calls.size(), 6u);
  EXPECT_EQ(fake.al.calls[0], "alcOpenDevice");
  EXPECT_EQ(fake.al.calls[1], "alcCaptureOpenDevice 44100 4353 441000");
  EXPECT_EQ(fake.al.calls[2], "alcCaptureStart");
  // The piano samples are prefetched once, before any is loaded, and
  // loaded later in the same order.
  EXPECT_EQ(fake.audio.loadsBeforePrefetch, std::vector<size_t>{0});
  EXPECT_EQ(fake.audio.prefetchedUrls, fake.audio.loadedUrls);
  const std::vector<std::string> tail(fake.al.calls.end() - 3, fake.al.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"alcCaptureStop", "alcCaptureCloseDevice",
                                            "alcCloseDevice"}));
  // Several presses act as one: the program ends after the first exercise.
  EXPECT_EQ(std::count(fake.console.lines.begin(), fake.console.lines.end(), std::string(37, '-')),
            1);
}

TEST_F(StartupTest, TheProgramStartsInGermanWithTheFirstValues) {
  PressEscapeAfterStartUp(1);
  RunMain();
  const auto& table = state.localization.LanguageTable;
  ASSERT_EQ(table.size(), 20u);
  const std::vector<Text> pairs(table.begin(), table.begin() + 8);
  EXPECT_EQ(pairs, (std::vector<Text>{u"Deutsch", u"Deutsch", u"English", u"English", u"Swedish",
                                      u"English", u"Czech", u"Czech"}));
  EXPECT_TRUE(std::all_of(table.begin() + 8, table.end(), [](const Text& t) { return t.empty(); }));
  EXPECT_EQ(state.localization.CurrentLanguage, u"Deutsch");
  EXPECT_EQ(state.localization.CurrentManual, u"Deutsch");
  for (const auto* font : {state.resources.SmallFont.get(), state.resources.ButtonFont.get(),
                           state.resources.TitleFont.get(), state.resources.LargeFont.get()}) {
    EXPECT_NE(font, nullptr);
  }
  EXPECT_EQ(state.detection.SampleWindow.size(), 63000u);
  EXPECT_EQ(state.detection.FrequencyHistory.size(), 101u);
  EXPECT_EQ(state.detection.CaptureSample->frames, 88200);
}

TEST_F(StartupTest, AnEscapePressDuringStartUpIsTakenByTheTableLoading) {
  fake.input.keyHits[key::kEscape] = 1;
  // The table stops loading at the press; the program runs on until the
  // window is asked to close.
  fake.display.onPresent = [this] { fake.input.closeRequests = 1; };
  EXPECT_EQ(RunMain(), 0);
  EXPECT_TRUE(fake.display.opened);
  EXPECT_TRUE(fake.input.keyHits.empty());
}

TEST_F(StartupTest, ACloseRequestEndsTheMainLoop) {
  fake.input.closeRequests = 1;
  // The exercise's own input checks may take the request first; either way
  // the program ends with status 0 after closing its devices.
  EXPECT_EQ(RunMain(), 0);
  EXPECT_EQ(fake.al.calls.back(), "alcCloseDevice");
}

}  // namespace
}  // namespace tralindo
