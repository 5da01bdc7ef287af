#include "trainer/exercise_screen.h"

#include <cmath>

#include "pitch/frequency.h"
#include "platform/platform.h"
#include "trainer/frequency_window.h"
#include "trainer/input_handling.h"
#include "trainer/knopf_type.h"
#include "trainer/language.h"
#include "trainer/note_window.h"
#include "trainer/program_state.h"
#include "trainer/screen_text.h"

namespace tralindo {

namespace {
constexpr float kOctaveRatioLimit = 1.45f;
constexpr float kDeviationStep = 1.001f;
constexpr float kNoDeviation = 999.0f;
constexpr float kFloorHz = 50.0f;
constexpr float kFillPerPercent = 2.96f;
}  // namespace

float MoveTowardsTarget(float folded, float target) {
  if (folded / target > kOctaveRatioLimit) return folded / 2.0f;
  if (target / folded > kOctaveRatioLimit) return folded * 2.0f;
  return folded;
}

float CountDeviation(float folded, float target) {
  // The lower of the two is multiplied by the step until it passes the
  // higher; the running product is kept in double precision.
  double product;
  double fixed;
  int32_t sign;
  if (folded - target > 0.0f) {
    product = target;
    fixed = folded;
    sign = 1;
  } else {
    product = folded;
    fixed = target;
    sign = -1;
  }
  const double step = static_cast<double>(kDeviationStep);
  int32_t count = 0;
  do {
    count += sign;
    product *= step;
  } while (!(product > fixed));
  return static_cast<float>(count);
}

float ComputeQuality(int32_t lessonTotal, int32_t lessonRemaining, int32_t exercisesSinceReset) {
  const int32_t done = lessonTotal - lessonRemaining;
  // Whole per cents: the divisions are integer divisions on purpose.
  float q = static_cast<float>((done * 100) / lessonTotal);  // NOLINT(bugprone-integer-division)
  if (q < 0.0f) q = 0.0f;
  if (q < 60.0f)
    q += static_cast<float>((1 - done / lessonTotal) *  // NOLINT(bugprone-integer-division)
                            exercisesSinceReset);
  return q;
}

int32_t DrawExerciseScreen(ProgramState& state, Platform& platform) {
  Canvas& canvas = platform.canvas;
  DetectionState& detection = state.detection;

  // Folding towards the target note.
  const float f = detection.FrequencyHistory[100];
  float folded = FoldFrequency(f);
  const auto target = static_cast<float>(NoteFrequency(state.exercise.TargetPitchClass));
  folded = MoveTowardsTarget(folded, target);

  float deviation = kNoDeviation;
  if (f > kFloorHz) {
    TallyPitchClass(detection.PitchClassTallies, f);
    deviation = CountDeviation(folded, target);
    // The history mark at the height of the oldest detection; it lies in the
    // window only while that entry is 14 to 268 Hz, and is kept so.
    canvas.SetDrawColour(255, 0, 0);
    canvas.FillRect(0.0f, 800.0f - 3.0f * detection.FrequencyHistory[0], 10.0f, 5.0f);
  }

  DrawDeviationMeter(state, canvas, deviation);
  DrawNoteWindow(state, canvas, TranslatorOf(state, platform));

  const float q = ComputeQuality(state.lesson.LessonTotal, state.lesson.LessonRemaining,
                                 state.lesson.ExercisesSinceReset);
  state.lesson.QualityPercent = q;

  // Quality bar: frame, background, fill.
  canvas.SetDrawColour(1, 1, 1);
  canvas.FillRect(20.0f, 130.0f, 300.0f, 40.0f);
  canvas.SetDrawColour(255, 255, 255);
  canvas.FillRect(22.0f, 132.0f, 296.0f, 36.0f);
  canvas.SetDrawColour(0, 0, 155);
  canvas.FillRect(22.0f, 132.0f, kFillPerPercent * q, 36.0f);

  // Quality label: on the fill when it is half full or more, else in the
  // middle of the unfilled span.
  canvas.SelectFont(state.resources.ButtonFont.get());
  const Text label = StringFromInt(static_cast<int32_t>(q)) + u"%";
  int32_t labelX;
  if (q >= 50.0f) {
    canvas.SetDrawColour(155, 155, 255);
    labelX = static_cast<int32_t>(20.0f + 3.0f * q / 2.0f);
  } else {
    canvas.SetDrawColour(1, 1, 155);
    labelX = static_cast<int32_t>(20.0f + 3.0f * q + (300.0f - 3.0f * q) / 2.0f);
  }
  DrawTextCentered(canvas, label, labelX, 150);

  KnopfType::Malen(state, canvas, platform.clock);
  // The redraw ends by servicing the input, so a redraw turn services it twice
  // (here, then in the exercise loop's turn). Kept: a press is answered before
  // the redrawn frame is shown, and two waiting keys act in one turn.
  HandleInput(state, platform);
  return 0;
}

}  // namespace tralindo
