// The screen of a listening exercise in full swing, on the real fonts,
// pictures and buttons of the embedded archive: what the screen tests and the
// screen benchmark redraw. Needs no test framework, so the benchmarks use it.
#pragma once

#include <cstddef>

#include "platform/font.h"
#include "platform/platform.h"
#include "trainer/knopf_type.h"
#include "trainer/language.h"
#include "trainer/program_state.h"
#include "trainer/screen_resources.h"

namespace tralindo::testing {

// The four fonts start-up loads, from the state's data path.
inline void LoadScreenFonts(ProgramState& state, StreamLayer& streams) {
  Resources& res = state.resources;
  res.SmallFont = LoadFontFromUrl(streams, res.DataPath + u"arial.ttf", 12, 0);
  res.ButtonFont = LoadFontFromUrl(streams, res.DataPath + u"arial.ttf", 20, 0);
  res.TitleFont = LoadFontFromUrl(streams, res.DataPath + u"trebuc.ttf", 44, 0);
  res.LargeFont = LoadFontFromUrl(streams, res.DataPath + u"arial.ttf", 48, 0);
}

// An upward major third from the key note while the exercise listens: the
// learner a little sharp, the trail full, three tallies of the target, the
// offered button blinking. The buttons must have been made
// (LoadScreenResources).
inline void EnterListeningExercise(ProgramState& state, Platform& platform) {
  state.lesson.ToneCount = 4;
  state.lesson.MaxInterval = 4;
  state.lesson.LessonTotal = 30;
  state.lesson.LessonRemaining = 12;
  state.lesson.ExercisesSinceReset = 6;
  state.exercise.FirstTone = 0;
  state.exercise.Interval = 4;
  state.exercise.Direction = 1;
  state.exercise.TargetPitchClass = 4;
  state.phase.Listening = 1;
  state.detection.PitchClassTallies[4] = 3;
  for (size_t i = 0; i <= 20; ++i) {
    state.detection.DeviationTrail[i] = 40 - 4 * static_cast<int32_t>(i);
  }
  for (float& f : state.detection.FrequencyHistory) f = 333.0f;
  SelectIntervalButton(state, 12);
  LabelIntervalButtons(state, TranslatorOf(state, platform), 4);
  state.Buttons[13]->Blink = 1;
}

}  // namespace tralindo::testing
