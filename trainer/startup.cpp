#include "trainer/startup.h"

#include "localization/translation.h"
#include "pitch/capture.h"
#include "platform/font.h"
#include "platform/platform.h"
#include "trainer/exercise_choice.h"
#include "trainer/language.h"
#include "trainer/manual.h"
#include "trainer/note_tables.h"
#include "trainer/piano_bank.h"
#include "trainer/program_state.h"
#include "trainer/screen_resources.h"
#include "trainer/shutdown.h"
#include "trainer/tone_queue.h"
#include "trainer/window_title.h"

namespace tralindo {

namespace {

void LoadFonts(ProgramState& state, Platform& platform) {
  auto& res = state.resources;
  res.SmallFont = LoadFontFromUrl(platform.streams, res.DataPath + u"arial.ttf", 12, 0);
  res.ButtonFont = LoadFontFromUrl(platform.streams, res.DataPath + u"arial.ttf", 20, 0);
  res.TitleFont = LoadFontFromUrl(platform.streams, res.DataPath + u"trebuc.ttf", 44, 0);
  res.LargeFont = LoadFontFromUrl(platform.streams, res.DataPath + u"arial.ttf", 48, 0);
  platform.canvas.SelectFont(res.SmallFont.get());
}

}  // namespace

void Main(ProgramState& state, Platform& platform) {
  // The embedded archive and the platform's modules are set up by the
  // platform's entry point before Main runs; the two classes need no registry.
  AllocateStartupTables(state);
  FillLanguageTable(state.localization);
  ConnectLanguageHook(state, platform);
  SetWindowTitleForEdition(platform.os, 97, 0);
  state.resources.DataPath = u"ZIP::Incbin::RB5.ZIP//";

  if (!platform.al.OpenALLibraryLoaded()) InstallAudioLibrary(state, platform);

  platform.audio.EnableOpenALDrivers();
  state.audio.AudioDriverNames = platform.audio.ListAudioDriverNames();
  platform.random.SeedRandom(platform.clock.MillisecondClock());

  state.audio.OutputDevice = platform.al.alcOpenDevice(nullptr);
  if (state.audio.OutputDevice == nullptr) {
    platform.os.RaiseRuntimeError(u"No access to OpenAL Device !");
  }
  if (OpenCaptureDevice(state.detection, platform.al) == 0) {
    platform.os.RaiseRuntimeError(u"No access to OpenAL capture Device !");
  }

  platform.display.OpenGraphics(660, 760, 0, 60, 0);
  // The piano samples decode while the fonts, tables, analysis buffers and
  // the screen's pictures are made; LoadPianoSounds takes the results. Not
  // before the devices and the window are open: their libraries may fork a
  // helper (the desktop bus is started that way), and a child forked while a
  // decoding thread holds an allocator lock never gets it.
  PrefetchPianoSounds(state, platform.audio);
  platform.random.SeedRandom(platform.clock.MillisecondClock());
  AllocateAnalysisTables(state);
  LoadFonts(state, platform);

  InitNoteTables(state);
  // The pictures print nothing, so decoding them before the piano keeps what
  // start-up prints in its order; the buttons' labels are looked up after it.
  LoadScreenImages(state, platform.streams);
  LoadPianoSounds(state, platform);
  CreateScreenButtons(state, TranslatorOf(state, platform));
  InitToneQueue(state);

  platform.al.alcCaptureStart(state.detection.CaptureDevice);
  platform.canvas.SetClearColour(109, 184, 203);
  platform.canvas.SetBlendMode(3);
  // What start-up read, decoded and unpacked (partly on the decoding
  // threads) has been freed; the allocator gives it back.
  platform.os.ReleaseFreeMemory();

  for (;;) {
    NextExercise(state, platform);
    if (platform.input.KeyHitCount(key::kEscape) != 0) break;
    if (platform.input.CloseRequested()) break;
  }
  Quit(state, platform);
}

}  // namespace tralindo
