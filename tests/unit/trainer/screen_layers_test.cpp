// Redraws that copy the cached screen header back give the very frames that
// composing everything anew gives: pixel for pixel, through the changes that
// make the header anew (a language switch, the resources loaded again,
// another clear colour) and through drawing over it (the audio driver
// screen's panel).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "localization/translation.h"
#include "support/listening_exercise.h"
#include "support/screen_fixture.h"
#include "trainer/audio_driver_screen.h"
#include "trainer/exercise_loop.h"
#include "trainer/exercise_screen.h"
#include "trainer/knopf_type.h"
#include "trainer/language.h"
#include "trainer/screen_resources.h"
#include "trainer/startup.h"

namespace tralindo {
namespace {

class ScreenLayersTest : public testing::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    Resources& res = state.resources;
    testing::LoadScreenFonts(state, fake.streams);
    ASSERT_TRUE(res.SmallFont && res.ButtonFont && res.LargeFont && res.TitleFont);
    FillLanguageTable(state.localization);
    ConnectLanguageHook(state, platform);
    LoadScreenResources(state, platform);
    ASSERT_TRUE(res.BackgroundImage && res.TitleImage && res.FlagImage);
    state.audio.AudioDriverNames = {u"OpenAL Default", u"OpenAL Other", u"Null"};
    testing::EnterListeningExercise(state, platform);
  }

  // A redraw as the exercise loop makes it.
  void Redraw(Platform& on) {
    DrawScreenHeader(state, on.canvas, TranslatorOf(state, on));
    DrawExerciseScreen(state, on);
  }

  // The frame that a redraw from the present state gives on a back buffer
  // that has never cached anything. The state the redraw moves on (tallies,
  // trail, blinking) is put back afterwards, so that the redraw under test
  // starts from the same state.
  std::vector<uint32_t> FullRedraw() {
    const DetectionState detection = state.detection;
    std::vector<std::pair<int32_t, int32_t>> blinking;
    for (const auto& button : state.Buttons) {
      if (button) blinking.emplace_back(button->Blink, button->BlinkTimer);
    }
    Canvas fresh;
    fresh.SetBlendMode(3);
    fresh.SetClearColour(clear[0], clear[1], clear[2]);
    Platform on{fresh,       fake.display, fake.input, fake.clock, fake.console,
                fake.random, fake.os,      fake.audio, fake.al,    fake.streams};
    Redraw(on);
    EXPECT_EQ(fresh.RestoredPixels(), 0);
    state.detection = detection;
    size_t i = 0;
    for (const auto& button : state.Buttons) {
      if (!button) continue;
      button->Blink = blinking[i].first;
      button->BlinkTimer = blinking[i].second;
      ++i;
    }
    return fresh.Pixels();
  }

  // Redraws on the canvas under test and expects the frame of a full redraw.
  void ExpectRedrawLikeAFullOne(const std::string& step) {
    SCOPED_TRACE(step);
    const std::vector<uint32_t> expected = FullRedraw();
    Redraw(platform);
    const std::vector<uint32_t>& actual = canvas.Pixels();
    ASSERT_EQ(actual.size(), expected.size());
    int differences = 0;
    for (size_t p = 0; p < actual.size(); ++p) {
      if (actual[p] == expected[p]) continue;
      if (++differences <= 5) {
        ADD_FAILURE() << "pixel (" << p % Canvas::kWidth << ", " << p / Canvas::kWidth << ") is "
                      << testing::ColourName(actual[p]) << ", a full redraw gives "
                      << testing::ColourName(expected[p]);
      }
    }
    EXPECT_EQ(differences, 0);
  }

  void SetClear(int r, int g, int b) {
    clear = {r, g, b};
    canvas.SetClearColour(r, g, b);
  }

  std::vector<int> clear{109, 184, 203};
};

TEST_F(ScreenLayersTest, CachedRedrawsEqualFullRedrawsThroughEveryChange) {
  ExpectRedrawLikeAFullOne("first redraw");
  const int64_t firstRestore = canvas.RestoredPixels();
  EXPECT_EQ(firstRestore, 0);  // nothing cached yet: the header was composed
  ExpectRedrawLikeAFullOne("second redraw");
  EXPECT_GT(canvas.RestoredPixels(), firstRestore) << "the second redraw did not copy the header";
  // Only the tiles drawn over the header were copied back, not the screen.
  EXPECT_LT(canvas.RestoredPixels(), Canvas::kWidth * Canvas::kHeight);

  state.phase.Listening = 0;
  state.phase.ResultState = 1;
  ExpectRedrawLikeAFullOne("feedback after a failure");
  state.phase.ResultState = 0;
  state.phase.ShowScalePhase = 1;
  state.detection.FrequencyHistory[100] = 0.0f;
  ExpectRedrawLikeAFullOne("pause");

  // The driver screen draws its panel over the header; it closes after its
  // time-out (the fake clock moves with every poll).
  fake.clock.autoStep = 40;
  AudioDriverScreen(state, platform, 1);
  fake.clock.autoStep = 0;
  ExpectRedrawLikeAFullOne("after the audio driver screen");

  // Every language makes the header anew (other title word, pictures loaded
  // again), the last switch back to the first language included.
  for (const char* language : {"English", "Swedish", "Czech", "Deutsch"}) {
    NextLanguage(state, platform);
    ASSERT_EQ(ToUtf8(state.localization.CurrentLanguage), language);
    const int64_t restored = canvas.RestoredPixels();
    ExpectRedrawLikeAFullOne(std::string("first redraw in ") + language);
    EXPECT_EQ(canvas.RestoredPixels(), restored) << "a stale header was copied in " << language;
    ExpectRedrawLikeAFullOne(std::string("second redraw in ") + language);
  }

  LoadScreenResources(state, platform);
  ExpectRedrawLikeAFullOne("resources loaded again");
  SetClear(20, 40, 60);
  ExpectRedrawLikeAFullOne("another clear colour");
  ExpectRedrawLikeAFullOne("another clear colour, cached");
}

}  // namespace
}  // namespace tralindo
