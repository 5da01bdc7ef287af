// Time from the start of the process to the first presented frame, split into
// its parts: the audio library and devices, the window, the fonts, the
// pictures, what is left of decoding the piano samples, the buttons (with the
// first read of the translation table), and the first full redraw. Run by hand with a desktop
// and sound devices (Xvfb and a PulseAudio server will do):
//   cmake --build build/release --target startup_bench && build/release/bench/startup_bench
// With TRALINDO_NO_PREFETCH set, the samples are decoded where they are
// loaded, on the main thread, as before start-up decoded them in advance.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "pitch/capture.h"
#include "platform/embedded_archive.h"
#include "platform/font.h"
#include "platform/real_platform.h"
#include "trainer/exercise_loop.h"
#include "trainer/exercise_screen.h"
#include "trainer/language.h"
#include "trainer/note_tables.h"
#include "trainer/piano_bank.h"
#include "trainer/program_state.h"
#include "trainer/screen_resources.h"
#include "trainer/tone_queue.h"
#include "trainer/window_title.h"

namespace {

using Steady = std::chrono::steady_clock;

double Ms(Steady::time_point from, Steady::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Milliseconds since the process was started, from the kernel's record.
double ProcessAgeMs() {
  FILE* stat = std::fopen("/proc/self/stat", "r");
  FILE* uptime = std::fopen("/proc/uptime", "r");
  double age = -1.0;
  if (stat != nullptr && uptime != nullptr) {
    unsigned long long start = 0;
    double up = 0.0;
    if (std::fscanf(stat,
                    "%*d %*s %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d "
                    "%*d %*d %llu",
                    &start) == 1 &&
        std::fscanf(uptime, "%lf", &up) == 1) {
      age = (up - static_cast<double>(start) / static_cast<double>(sysconf(_SC_CLK_TCK))) * 1000.0;
    }
  }
  if (stat != nullptr) std::fclose(stat);
  if (uptime != nullptr) std::fclose(uptime);
  return age;
}

}  // namespace

int main() {
  using namespace tralindo;
  const double ageAtMain = ProcessAgeMs();
  const auto t0 = Steady::now();
  auto real = std::make_unique<RealPlatform>(EmbeddedArchiveData(), EmbeddedArchiveSize());
  StreamLayer& streams = real->streams;
  OpenAlLibrary& openal = real->openal;
  Canvas& canvas = real->canvas;
  SdlWindow& window = real->window;
  OpenAlAudioLayer& audio = real->audio;
  Platform& platform = real->platform;
  auto state = std::make_unique<ProgramState>();
  AllocateStartupTables(*state);
  SetWindowTitleForEdition(platform.os, 97, 0);
  state->resources.DataPath = u"ZIP::Incbin::RB5.ZIP//";
  const auto tLibrary = Steady::now();

  if (!openal.OpenALLibraryLoaded()) {
    std::fprintf(stderr, "the OpenAL library could not be loaded\n");
    return 1;
  }
  audio.EnableOpenALDrivers();
  state->audio.OutputDevice = openal.alcOpenDevice(nullptr);
  const bool captured = OpenCaptureDevice(state->detection, openal) == 1;
  const auto tDevices = Steady::now();

  window.OpenGraphics(660, 760, 0, 60, 0);
  // As the program does: once the devices and the window are open, the piano
  // samples decode on worker threads, and loading them below waits for what
  // is left.
  const bool prefetch = std::getenv("TRALINDO_NO_PREFETCH") == nullptr;
  if (prefetch) PrefetchPianoSounds(*state, audio);
  AllocateAnalysisTables(*state);
  const auto tWindow = Steady::now();

  auto& res = state->resources;
  res.SmallFont = LoadFontFromUrl(streams, res.DataPath + u"arial.ttf", 12, 0);
  res.ButtonFont = LoadFontFromUrl(streams, res.DataPath + u"arial.ttf", 20, 0);
  res.TitleFont = LoadFontFromUrl(streams, res.DataPath + u"trebuc.ttf", 44, 0);
  res.LargeFont = LoadFontFromUrl(streams, res.DataPath + u"arial.ttf", 48, 0);
  canvas.SelectFont(res.SmallFont.get());
  const auto tFonts = Steady::now();

  InitNoteTables(*state);
  LoadScreenImages(*state, streams);
  const auto tPictures = Steady::now();

  LoadPianoSounds(*state, platform);
  const auto tSamples = Steady::now();

  CreateScreenButtons(*state, TranslatorOf(*state, platform));
  InitToneQueue(*state);
  const auto tButtons = Steady::now();

  canvas.SetClearColour(109, 184, 203);
  canvas.SetBlendMode(3);
  DrawScreenHeader(*state, canvas, TranslatorOf(*state, platform));
  DrawExerciseScreen(*state, platform);
  window.PresentFrame(-1);
  const auto tFrame = Steady::now();

  std::fflush(stdout);
  std::fprintf(stderr, "\nstart-up figures (ms)\n");
  std::fprintf(stderr, "  process start to main        %8.1f\n", ageAtMain);
  std::fprintf(stderr, "  platform objects, library    %8.1f\n", Ms(t0, tLibrary));
  std::fprintf(stderr, "  audio devices%-16s%8.1f\n", captured ? "" : " (no capture)",
               Ms(tLibrary, tDevices));
  std::fprintf(stderr, "  window                       %8.1f\n", Ms(tDevices, tWindow));
  std::fprintf(stderr, "  fonts                        %8.1f\n", Ms(tWindow, tFonts));
  std::fprintf(stderr, "  pictures                     %8.1f\n", Ms(tFonts, tPictures));
  std::fprintf(stderr, "  piano samples (%s)%8.1f\n", prefetch ? "wait, load 37 " : "decode 37    ",
               Ms(tPictures, tSamples));
  std::fprintf(stderr, "  buttons, table               %8.1f\n", Ms(tSamples, tButtons));
  std::fprintf(stderr, "  first redraw and present     %8.1f\n", Ms(tButtons, tFrame));
  std::fprintf(stderr, "  main to first frame          %8.1f\n", Ms(t0, tFrame));
  return 0;
}
