// Time of one full redraw of the exercise screen into the back buffer: the
// header (background, title picture, title word, flag) and the exercise
// screen (frequency window, note window, voice-range strip, quality bar,
// buttons), with the real fonts and pictures of the embedded archive and a
// listening exercise in full swing. Prints the median over many redraws and
// the medians of the parts; then shows a run of redraws of a listening
// exercise (the learner's pitch wandering) in a real SdlWindow on SDL's dummy
// video driver and prints what presenting them copies to the window. No
// display or sound device is needed.
//   cmake --build build/release --target screen_bench && build/release/bench/screen_bench
//   [frame.png]
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/embedded_archive.h"
#include "platform/font.h"
#include "platform/sdl_window.h"
#include "support/fakes.h"
#include "support/listening_exercise.h"
#include "trainer/exercise_loop.h"
#include "trainer/exercise_screen.h"
#include "trainer/frequency_window.h"
#include "trainer/knopf_type.h"
#include "trainer/language.h"
#include "trainer/note_tables.h"
#include "trainer/note_window.h"
#include "trainer/program_state.h"
#include "trainer/screen_resources.h"

namespace {

using Steady = std::chrono::steady_clock;

// Median in microseconds of `runs` calls of the function.
double MedianUs(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  times.reserve(static_cast<size_t>(runs));
  for (int i = 0; i < runs; ++i) {
    const auto from = Steady::now();
    work();
    const auto to = Steady::now();
    times.push_back(std::chrono::duration<double, std::micro>(to - from).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tralindo;
  testing::FakePlatform fake;
  Platform& platform = fake.platform;
  fake.streams.RegisterIncbin(u"RB5.ZIP", EmbeddedArchiveData(), EmbeddedArchiveSize());

  auto owned = std::make_unique<ProgramState>();
  ProgramState& state = *owned;
  AllocateStartupTables(state);
  AllocateAnalysisTables(state);
  InitNoteTables(state);
  Resources& res = state.resources;
  res.DataPath = u"ZIP::Incbin::RB5.ZIP//";
  testing::LoadScreenFonts(state, fake.streams);
  fake.canvas.SelectFont(res.SmallFont.get());
  LoadScreenResources(state, platform);
  fake.canvas.SetClearColour(109, 184, 203);
  fake.canvas.SetBlendMode(3);
  if (!res.SmallFont || !res.ButtonFont || !res.TitleFont || !res.ButtonImage ||
      !res.BackgroundImage) {
    std::fprintf(stderr, "fonts or pictures missing from the archive\n");
    return 1;
  }

  testing::EnterListeningExercise(state, platform);

  const auto redraw = [&] {
    fake.clock.Advance(200);
    DrawScreenHeader(state, fake.canvas, TranslatorOf(state, platform));
    DrawExerciseScreen(state, platform);
  };
  for (int i = 0; i < 20; ++i) redraw();  // glyph caches warm
  fake.console.Clear();

  const int runs = 1000;
  const double full = MedianUs(runs, redraw);
  // The header as a redraw meets it: the exercise screen of the last redraw
  // lies over it (not timed).
  std::vector<double> headerTimes;
  for (int i = 0; i < runs; ++i) {
    DrawExerciseScreen(state, platform);
    const auto from = Steady::now();
    DrawScreenHeader(state, fake.canvas, TranslatorOf(state, platform));
    headerTimes.push_back(std::chrono::duration<double, std::micro>(Steady::now() - from).count());
  }
  std::sort(headerTimes.begin(), headerTimes.end());
  const double header = headerTimes[headerTimes.size() / 2];
  const int64_t restoredBefore = fake.canvas.RestoredPixels();
  redraw();
  redraw();
  const int64_t restoredPerRedraw = fake.canvas.RestoredPixels() - restoredBefore;
  const Translator translate = TranslatorOf(state, platform);
  const double meter = MedianUs(runs, [&] { DrawDeviationMeter(state, fake.canvas, 20.0f); });
  const double notes = MedianUs(runs, [&] { DrawNoteWindow(state, fake.canvas, translate); });
  const double strip = MedianUs(
      runs, [&] { DrawVoiceRange(state, fake.canvas, translate, state.voice.RangeSliderX); });
  const double buttons = MedianUs(runs, [&] { KnopfType::Malen(state, fake.canvas, fake.clock); });
  const double clear = MedianUs(runs, [&] { fake.canvas.ClearBackBuffer(); });
  const double background = MedianUs(runs, [&] {
    fake.canvas.SetDrawColour(255, 255, 255);
    fake.canvas.DrawImageAt(res.BackgroundImage.get(), 17, 127, 0);
  });
  const double text = MedianUs(runs, [&] {
    fake.canvas.SelectFont(res.ButtonFont.get());
    fake.canvas.DrawTextAt(u"Vorspielen", 500, 200);
  });

  std::printf("full redraw (header + exercise screen): median %.1f us over %d redraws\n", full,
              runs);
  std::printf("  header, copied back from the base layer:  %.1f us (%lld pixels a redraw)\n",
              header, static_cast<long long>(restoredPerRedraw / 2));
  std::printf("  composing it anew would cost at least:\n");
  std::printf("    ClearBackBuffer alone:                 %.1f us\n", clear);
  std::printf("    the background picture (615 x 629):    %.1f us\n", background);
  std::printf("  frequency window:                        %.1f us\n", meter);
  std::printf("  note window with voice-range strip:      %.1f us\n", notes);
  std::printf("    of it the voice-range strip:           %.1f us\n", strip);
  std::printf("  ten buttons:                             %.1f us\n", buttons);
  std::printf("  one 20-pixel label (\"Vorspielen\"):       %.1f us\n", text);
  std::printf("share of one core at one redraw per 200 ms: %.3f %%\n", full / 200000.0 * 100.0);

  // Presenting: a listening exercise whose sung pitch wanders, redrawn and
  // shown 200 times. The window does not pace (a very high frame rate).
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  {
    SdlWindow window(fake.canvas, fake.os, SdlWindow::VideoDrivers::kAny);
    window.OpenGraphics(Canvas::kWidth, Canvas::kHeight, 0, 1000000, 0);
    window.PresentFrame(-1);
    const int64_t pixels0 = window.UploadedPixels();
    const int64_t presents0 = window.Presents();
    const int shown = 200;
    std::vector<double> presentTimes;
    for (int i = 0; i < shown; ++i) {
      state.detection.FrequencyHistory[100] = 320.0f + static_cast<float>((i * 7) % 30);
      state.detection.FrequencyHistory[0] = 300.0f + static_cast<float>(i % 5);
      redraw();
      const auto from = Steady::now();
      window.PresentFrame(-1);
      presentTimes.push_back(
          std::chrono::duration<double, std::micro>(Steady::now() - from).count());
    }
    std::sort(presentTimes.begin(), presentTimes.end());
    const double bytes = static_cast<double>(window.UploadedPixels() - pixels0) * 4.0 / shown;
    const double whole = static_cast<double>(Canvas::kWidth) * Canvas::kHeight * 4.0;
    std::printf("presenting %d redraws of a listening exercise (SDL dummy driver):\n", shown);
    std::printf("  copied to the window per redraw: %.0f bytes (%.1f %% of the %.0f-byte frame)\n",
                bytes, bytes / whole * 100.0, whole);
    std::printf("  presents handed to the window system: %lld\n",
                static_cast<long long>(window.Presents() - presents0));
    std::printf("  PresentFrame (compare, copy, hand over): median %.1f us\n",
                presentTimes[presentTimes.size() / 2]);
  }

  if (argc > 1) {
    redraw();
    if (!fake.canvas.SavePng(argv[1])) {
      std::fprintf(stderr, "could not write %s\n", argv[1]);
      return 1;
    }
    std::printf("frame written to %s\n", argv[1]);
  }
  return 0;
}
