#include "trainer/input_handling.h"

#include "platform/platform.h"
#include "trainer/audio_driver_screen.h"
#include "trainer/knopf_type.h"
#include "trainer/language.h"
#include "trainer/lesson.h"
#include "trainer/manual.h"
#include "trainer/piano_bank.h"
#include "trainer/program_state.h"
#include "trainer/shutdown.h"
#include "trainer/tone_queue.h"

namespace tralindo {

namespace {

// Holds the program until the left mouse button is let go. The platform's
// ButtonIsDown handles the window's events and waits briefly when nothing
// changed, so this loop does not spin.
void WaitForRelease(Input& input) {
  while (input.ButtonIsDown(1)) {
  }
}

// The largest interval in semitones that each interval button allows.
int32_t MaxIntervalOfButton(int32_t nr) {
  switch (nr) {
    case 10:
      return 0;
    case 11:
      return 2;
    case 12:
      return 4;
    case 13:
      return 5;
    case 14:
      return 7;
    case 15:
      return 9;
    case 16:
      return 12;
    default:
      return -1;
  }
}

void ActOnButton(ProgramState& state, Platform& platform, int32_t nr) {
  switch (nr) {
    case button_slot::kHelp:
      OpenManual(state, platform);
      return;
    case button_slot::kFirstTone:
      PlayPianoTone(state, platform.audio, state.exercise.FirstTone, 1.0f);
      return;
    case button_slot::kReplay:
      ReplayExercise(state, platform);
      return;
    default:
      break;
  }
  const int32_t maxInterval = MaxIntervalOfButton(nr);
  if (maxInterval < 0) return;
  // A new largest interval ends the running exercise and starts the lesson
  // again with three scale steps.
  state.lesson.MaxInterval = maxInterval;
  state.voice.SliderState = slider_state::kChanged;
  state.lesson.ToneCount = 2;
  if (nr >= 11 && nr < static_cast<int32_t>(state.Buttons.size()) && state.Buttons[nr]) {
    state.Buttons[nr]->Blink = 0;
  }
}

// The slider follows the pointer: its knob, drawn 22 pixels right of
// RangeSliderX and 16 wide, stays centred under it.
void DragSlider(ProgramState& state, Input& input) {
  int32_t x = input.PointerX() - 30;
  if (x < 0) x = 0;
  if (x > 384) x = 384;
  state.voice.RangeSliderX = x;
  state.voice.SliderState = slider_state::kDragged;
}

// The slider was let go: it snaps to the nearest semitone step (halfway goes
// up), which gives the key note and the octave, and the lesson starts again.
void ReleaseSlider(ProgramState& state, Console& console) {
  auto& voice = state.voice;
  voice.SliderState = slider_state::kChanged;
  const int32_t n = (voice.RangeSliderX + 8) / 16;
  voice.RangeSliderX = 16 * n;
  voice.OctaveOffset = 12 * (n / 12);
  voice.KeyNote = n % 12;
  ResetLesson(state, console);
}

void HandleMouse(ProgramState& state, Platform& platform) {
  Input& input = platform.input;
  if (MouseInRect(input, 350, 50, 130, 520) != 0 || MouseInRect(input, 500, 80, 130, 500) != 0) {
    ActOnButton(state, platform, KnopfType::KlickAuf(state, input, platform.console));
  } else if (MouseInRect(input, 20, 580, 600, 50) != 0) {
    DragSlider(state, input);
  } else if (MouseInRect(input, 20, 630, 600, 110) != 0) {
    PlayScaleFigure(state, platform);
    WaitForRelease(input);
  } else if (MouseInRect(input, 600, 10, 80, 80) != 0) {
    NextLanguage(state, platform);
    WaitForRelease(input);
    platform.console.PrintLine(state.localization.CurrentLanguage);
  }
}

// The keys in the order they are asked for; the first one pressed acts once
// and the later ones wait for a later call.
void HandleKeys(ProgramState& state, Platform& platform) {
  Input& input = platform.input;
  if (input.KeyHitCount(key::kSpace) != 0) {
    ReplayExercise(state, platform);
    return;
  }
  if (input.KeyHitCount(key::kA) != 0) {
    PlayPianoTone(state, platform.audio, state.exercise.FirstTone, 1.0f);
    return;
  }
  for (int32_t digit = 0; digit <= 8; ++digit) {
    if (input.KeyHitCount(key::kDigit0 + digit) != 0) {
      AudioDriverScreen(state, platform, digit);
      return;
    }
  }
  if (input.KeyHitCount(key::kF1) != 0) {
    OpenManual(state, platform);
    return;
  }
  if (input.KeyHitCount(key::kF4) != 0) Quit(state, platform);
}

}  // namespace

int32_t HandleInput(ProgramState& state, Platform& platform) {
  if (platform.input.ButtonIsDown(1)) {
    HandleMouse(state, platform);
  } else if (state.voice.SliderState == slider_state::kDragged) {
    ReleaseSlider(state, platform.console);
  }
  HandleKeys(state, platform);
  if (platform.input.CloseRequested()) Quit(state, platform);
  return 0;
}

int32_t MouseInRect(Input& input, int32_t x, int32_t y, int32_t w, int32_t h) {
  const int32_t px = input.PointerX();
  const int32_t py = input.PointerY();
  return (px > x && px < x + w && py > y && py < y + h) ? 1 : 0;
}

}  // namespace tralindo
