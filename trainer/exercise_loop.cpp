/*
 * Runs one exercise from its start to the end of its pause. A listening loop redraws and captures
 * every 200 ms and stops once the target pitch class has more than 8 tallies, once the slider or
 * an interval button sets kChanged, or after 25 s. The result is then recorded in the lesson as a
 * hit or a miss. Feedback follows for 2 s after a hit, or for 7 s after a miss with the scale
 * figure played, and then a 1 s pause. The shared nextRedraw keeps the 200 ms cadence across all
 * three loops.
 */
#include "trainer/exercise_loop.h"

#include "pitch/capture.h"
#include "platform/platform.h"
#include "trainer/exercise_screen.h"
#include "trainer/input_handling.h"
#include "trainer/knopf_type.h"
#include "trainer/language.h"
#include "trainer/lesson.h"
#include "trainer/program_state.h"
#include "trainer/screen_text.h"
#include "trainer/tone_queue.h"

namespace tralindo {
namespace {

constexpr int32_t kListeningMs = 25000;
constexpr int32_t kRedrawMs = 200;
constexpr int32_t kSuccessFeedbackMs = 2000;
constexpr int32_t kFailureFeedbackMs = 7000;
constexpr int32_t kPauseMs = 1000;

// Null both for a slot outside state.Buttons and for an empty slot, so callers test the result
// before use.
KnopfType* ButtonAt(ProgramState& state, int32_t slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= state.Buttons.size()) return nullptr;
  return state.Buttons[static_cast<size_t>(slot)].get();
}

// 0 when the target lies outside the tally table, so such a target never ends the listening early.
int32_t TargetTally(const ProgramState& state) {
  const auto& tallies = state.detection.PitchClassTallies;
  const int32_t target = state.exercise.TargetPitchClass;
  if (target < 0 || static_cast<size_t>(target) >= tallies.size()) return 0;
  return tallies[static_cast<size_t>(target)];
}

// The interval buttons up to the learner's largest interval are active; the
// next one is offered, blinking, once the quality is above 50 per cent.
void OfferIntervalButtons(ProgramState& state) {
  const auto& degrees = state.tables.DegreeOfSemitone;
  const int32_t maxInterval = state.lesson.MaxInterval;
  // A MaxInterval outside the DegreeOfSemitone table counts as degree 0: slot 10 stays active, and
  // slot 11 is at most offered.
  const int32_t d = (maxInterval >= 0 && static_cast<size_t>(maxInterval) < degrees.size())
                        ? degrees[static_cast<size_t>(maxInterval)]
                        : 0;
  for (int32_t i = 0; i <= 6; ++i) {
    KnopfType* button = ButtonAt(state, 10 + i);
    if (button == nullptr) continue;
    if (i <= d) {
      button->Aktiv = 1;
    } else if (i == d + 1 && state.lesson.QualityPercent > 50.0f) {
      button->Aktiv = 1;
      button->Blink = 1;
    } else {
      button->Aktiv = 0;
    }
  }
}

// One turn of the feedback or the pause: redraw when due (without capture),
// then tones, input and the frame.
void QuietTurn(ProgramState& state, Platform& platform, int32_t& nextRedraw) {
  if (ClockIsPast(platform.clock.MillisecondClock(), nextRedraw)) {
    DrawScreenHeader(state, platform.canvas, TranslatorOf(state, platform));
    nextRedraw = ClockAdd(platform.clock.MillisecondClock(), kRedrawMs);
    DrawExerciseScreen(state, platform);
  }
  ServiceToneQueue(state, platform);
  HandleInput(state, platform);
  platform.display.PresentFrame(-1);
}

}  // namespace

int32_t RunExercise(ProgramState& state, Platform& platform) {
  Clock& clock = platform.clock;
  PhaseState& phase = state.phase;
  const int32_t deadline = ClockAdd(clock.MillisecondClock(), kListeningMs);
  phase.ResultState = result_state::kNone;
  int32_t nextRedraw = ClockAdd(clock.MillisecondClock(), kRedrawMs);

  // Done once per exercise. A quality that passes 50 per cent while listening offers the next
  // button only at the next exercise.
  OfferIntervalButtons(state);

  // Capture runs only in the listening loop. The feedback and pause turns draw without capturing.
  platform.al.alcCaptureStart(state.detection.CaptureDevice);
  phase.Listening = 1;
  for (;;) {
    if (ClockIsPast(clock.MillisecondClock(), nextRedraw)) {
      DrawScreenHeader(state, platform.canvas, TranslatorOf(state, platform));
      nextRedraw = ClockAdd(clock.MillisecondClock(), kRedrawMs);
      // Audio is read only on a redraw turn, just before the screen tallies the newest frequency.
      CaptureAudio(state.detection, platform.al);
      DrawExerciseScreen(state, platform);
    }
    ServiceToneQueue(state, platform);
    HandleInput(state, platform);
    platform.display.PresentFrame(-1);
    // Listening ends early at 9 tallies. The judgement below already accepts 8.
    if (TargetTally(state) > 8) break;
    if (state.voice.SliderState == slider_state::kChanged) break;
    if (ClockIsPast(clock.MillisecondClock(), deadline)) break;
  }

  // A replay still queued is cut off; an interrupted exercise restarts the lesson.
  ClearToneQueue(state);
  // kChanged comes from a released slider or a pressed interval button. The lesson is rebuilt
  // before this exercise's result is recorded into it.
  if (state.voice.SliderState == slider_state::kChanged) ResetLesson(state, platform.console);
  // Back to idle, or the next exercise's listening would end on its first turn.
  state.voice.SliderState = slider_state::kIdle;
  platform.al.alcCaptureStop(state.detection.CaptureDevice);
  for (const int32_t slot : {button_slot::kReplay, button_slot::kFirstTone}) {
    if (KnopfType* button = ButtonAt(state, slot)) button->Aktiv = 0;
  }

  int32_t feedbackEnd = 0;
  // 8 or more tallies count as sung. At the deadline a tally of 8 is a hit and 7 is a miss.
  if (TargetTally(state) > 7) {
    phase.ResultState = result_state::kSung;
    RecordResult(state, platform.console, 1);
    feedbackEnd = ClockAdd(clock.MillisecondClock(), kSuccessFeedbackMs);
  } else {
    phase.ResultState = result_state::kMissed;
    RecordResult(state, platform.console, -1);
    PlayScaleFigure(state, platform);
    feedbackEnd = ClockAdd(clock.MillisecondClock(), kFailureFeedbackMs);
  }
  phase.Listening = 0;

  // A do-while, so at least one turn runs even when the feedback time has already passed.
  do {
    QuietTurn(state, platform, nextRedraw);
  } while (!ClockIsPast(clock.MillisecondClock(), feedbackEnd));

  const int32_t pauseEnd = ClockAdd(clock.MillisecondClock(), kPauseMs);
  phase.ResultState = result_state::kNone;
  auto& history = state.detection.FrequencyHistory;
  // Quiet turns capture nothing, so entry 100, which the exercise screen reads as the current
  // frequency, would keep the last detection. Setting it to 0 puts it under the screen's 50 Hz
  // floor, so the pause adds no tallies and draws no marker.
  if (history.size() > 100) history[100] = 0.0f;
  phase.ShowScalePhase = 1;
  do {
    QuietTurn(state, platform, nextRedraw);
  } while (!ClockIsPast(clock.MillisecondClock(), pauseEnd));

  phase.ShowScalePhase = 0;
  return 0;
}

int32_t DrawScreenHeader(const ProgramState& state, Canvas& canvas, const Translator& translate) {
  const Resources& res = state.resources;
  const Text title = translate(u"Rudivarizururi");
  // The header is the same picture on every redraw until the language or the
  // resources change: it is composed once as the canvas's base layer and
  // copied back afterwards.
  LayerSources sources;
  sources.Add(res.BackgroundImage)
      .Add(res.TitleImage)
      .Add(res.TitleFont)
      .Add(res.FlagImage)
      .Add(title);
  // A restore sets the font and the white colour as the compose path leaves them, so later drawing
  // starts from the same canvas state either way.
  if (canvas.RestoreBaseLayer(sources)) {
    canvas.SelectFont(res.TitleFont.get());
    canvas.SetDrawColour(255, 255, 255);
    return 0;
  }
  canvas.ClearBackBuffer();
  canvas.SetDrawColour(255, 255, 255);
  canvas.DrawImageAt(res.BackgroundImage.get(), 17, 127, 0);
  canvas.DrawImageAt(res.TitleImage.get(), 10, 10, 0);
  canvas.SetDrawColour(32, 102, 120);
  canvas.SelectFont(res.TitleFont.get());
  DrawSpacedText(canvas, title, 10.0f, 72, 325);
  canvas.SetDrawColour(255, 255, 255);
  canvas.DrawImageAt(res.FlagImage.get(), 600, 10, 0);
  canvas.SaveBaseLayer(sources);
  return 0;
}

}  // namespace tralindo
