#include "trainer/frequency_window.h"

#include <cmath>
#include <cstdlib>

#include "platform/canvas.h"
#include "trainer/program_state.h"

namespace tralindo {

namespace {

constexpr float kPixelsPerStep = 0.35f;

// Height offset in pixels of a deviation: the single-precision 0.35 applied in
// double precision and truncated, so 20 steps give 6 pixels, not 7.
int32_t OffsetOf(double deviation) {
  return static_cast<int32_t>(deviation * static_cast<double>(kPixelsPerStep));
}

// Green for a small deviation, through yellow at 40 steps to red at 80.
void SetDeviationColour(Canvas& canvas, double deviation) {
  int32_t d = static_cast<int32_t>(std::fabs(deviation));
  if (d > 80) d = 80;
  if (d < 40) {
    canvas.SetDrawColour(6 * d, 255, 0);
  } else {
    canvas.SetDrawColour(255, 495 - 6 * d, 0);
  }
}

struct ScaleLabel {
  const char16_t* text;
  float y;
};

constexpr ScaleLabel kScaleLabels[] = {
    {u"+2.0", 293.0f}, {u"+1.5", 313.0f}, {u"+1.0", 333.0f}, {u"+0.5", 353.0f}, {u"+/-0", 375.0f},
    {u"-0.5", 390.0f}, {u"-1.0", 410.0f}, {u"-1.5", 430.0f}, {u"-2.0", 450.0f},
};

}  // namespace

int32_t DrawDeviationMeter(ProgramState& state, Canvas& canvas, float deviation) {
  // Background by the exercise's result.
  switch (state.phase.ResultState) {
    case result_state::kMissed:
      canvas.SetDrawColour(255, 155, 155);
      break;
    case result_state::kSung:
      canvas.SetDrawColour(155, 255, 155);
      break;
    default:
      canvas.SetDrawColour(255, 255, 255);
      break;
  }
  canvas.FillRect(22.0f, 182.0f, 296.0f, 396.0f);

  // Grid.
  canvas.SetDrawColour(199, 199, 199);
  for (int32_t i = 0; i <= 18; ++i) {
    canvas.FillRect(35.0f, static_cast<float>(470 - 10 * i), 270.0f, 1.0f);
  }
  for (int32_t i = 0; i <= 16; ++i) {
    canvas.FillRect(static_cast<float>(40 + 16 * i), 285.0f, 1.0f, 190.0f);
  }

  // Bold lines every label unit.
  canvas.SetDrawColour(1, 1, 1);
  for (int32_t i = 0; i <= 4; ++i) {
    canvas.FillRect(65.0f, static_cast<float>(460 - 40 * i), 240.0f, 1.0f);
  }

  // Scale labels.
  canvas.SelectFont(state.resources.SmallFont.get());
  for (const ScaleLabel& label : kScaleLabels) {
    canvas.DrawTextAt(label.text, 40.0f, label.y);
  }

  int32_t progress = 0;
  if (std::fabs(deviation) < 300.0f) {
    // Marker: an outlined bar and an outlined oval at the deviation's height.
    const int32_t o = OffsetOf(deviation);
    canvas.SetDrawColour(1, 1, 1);
    canvas.FillRect(234.0f, static_cast<float>(378 - o), 52.0f, 5.0f);
    SetDeviationColour(canvas, deviation);
    canvas.FillRect(235.0f, static_cast<float>(379 - o), 50.0f, 3.0f);
    canvas.SetDrawColour(1, 1, 1);
    canvas.FillOval(244.0f, static_cast<float>(369 - o), 32.0f, 22.0f);
    SetDeviationColour(canvas, deviation);
    canvas.FillOval(245.0f, static_cast<float>(370 - o), 30.0f, 20.0f);

    // Trail: the newest entry takes the deviation; while listening the trail
    // moves on by one entry; each pair of neighbouring entries is one band.
    std::vector<int32_t>& trail = state.detection.DeviationTrail;
    trail[20] = static_cast<int32_t>(deviation);
    for (int32_t i = 0; i <= 19; ++i) {
      if (state.phase.Listening == 1) trail[i] = trail[i + 1];
      if (i >= 2 && trail[i] < 990 && trail[i - 1] < 990) {
        SetDeviationColour(canvas, trail[i]);
        const int32_t fromOffset = OffsetOf(trail[i - 1]);
        const int32_t toOffset = OffsetOf(trail[i]);
        for (int32_t b = 378; b <= 380; ++b) {
          canvas.DrawLineSegment(
              static_cast<float>(35 + 10 * i), static_cast<float>(b - fromOffset),
              static_cast<float>(43 + 10 * i), static_cast<float>(b - toOffset), 1);
        }
      }
    }

    progress = state.detection.PitchClassTallies[state.exercise.TargetPitchClass];
    if (progress < 0) progress = 0;
    if (progress > 10) progress = 10;
  }

  // Progress bars rising as i to the power 1.5; bar 0 is always lit.
  for (int32_t i = 0; i <= 10; ++i) {
    const auto h = static_cast<int32_t>(std::pow(static_cast<double>(i), 1.5));
    canvas.SetDrawColour(1, 1, 1);
    canvas.FillRect(static_cast<float>(40 + 25 * i), static_cast<float>(220 - h), 23.0f,
                    static_cast<float>(h + 3));
    if (i <= progress) {
      canvas.SetDrawColour(0, 255, 0);
    } else {
      canvas.SetDrawColour(255, 255, 255);
    }
    canvas.FillRect(static_cast<float>(41 + 25 * i), static_cast<float>(221 - h), 21.0f,
                    static_cast<float>(h + 1));
  }
  return 0;
}

}  // namespace tralindo
