/*
 * Draws the exercise's note window and then the voice-range strip. The window is a staff with one
 * head per lesson step, where the played and target heads are coloured and an arrow points between
 * them. The strip has semitone ticks, white-key names, the range bar and the slider knob. Both
 * functions only read the state, and DrawNoteWindow passes the stored RangeSliderX on to
 * DrawVoiceRange.
 */
#include "trainer/note_window.h"

#include "localization/translator.h"
#include "platform/canvas.h"
#include "trainer/program_state.h"
#include "trainer/screen_text.h"

namespace tralindo {

namespace {

// Scale step (0 to 6) of a tone within the key's octave.
int32_t DegreeOf(const ProgramState& state, int32_t tone) {
  // Folds the tone into the key's octave. Semitones off the scale read 0 from the zero-filled
  // table. With KeyNote 2 and tone 9: (9 + 12 - 2) % 12 = 7, which is step 4.
  return state.tables.DegreeOfSemitone[(tone + 12 - state.voice.KeyNote) % 12];
}

struct VoiceLabel {
  const char16_t* name;
  int32_t x;
};

constexpr VoiceLabel kVoiceLabels[] = {
    {u"Bass", 120}, {u"Tenor", 220}, {u"Alt", 320}, {u"Sopran", 420}};

}  // namespace

int32_t DrawNoteWindow(const ProgramState& state, Canvas& canvas, const Translator& translate) {
  const ExerciseState& exercise = state.exercise;
  const bool plainScale = state.phase.ShowScalePhase == 1;

  // White panel with a dark border.
  canvas.SetDrawColour(1, 1, 1);
  canvas.FillRect(20.0f, 625.0f, 600.0f, 120.0f);
  canvas.SetDrawColour(255, 255, 255);
  canvas.FillRect(22.0f, 627.0f, 596.0f, 116.0f);

  // ToneCount 2 with MaxInterval 0 gives steps 2 and spacing 250; ToneCount 7 with MaxInterval 12
  // gives 14 and 35, by integer division.
  const int32_t steps =
      state.lesson.ToneCount + state.tables.IntervalOfSemitone[state.lesson.MaxInterval];
  const int32_t spacing = 500 / steps;

  const int32_t firstDegree = DegreeOf(state, exercise.FirstTone);
  // Both degrees come from DegreeOf, so only heads 0 to 6 can be marked.
  const int32_t targetDegree = exercise.Direction == 1
                                   ? DegreeOf(state, exercise.FirstTone + exercise.Interval)
                                   : DegreeOf(state, exercise.TargetPitchClass);

  // Direction arrow midway between the played and the sung head.
  if (exercise.Interval > 0 && !plainScale) {
    float firstPosition = 0.0f;
    float targetPosition = 0.0f;
    // When both degrees are equal, the else leaves targetPosition at 0. A degree above steps
    // leaves its position at 0.
    for (int32_t i = 0; i <= steps; ++i) {
      if (firstDegree == i) {
        firstPosition = static_cast<float>(i);
      } else if (targetDegree == i) {
        targetPosition = static_cast<float>(i);
      }
    }
    const Image* arrow = exercise.Direction == 1 ? state.resources.ArrowUpImage.get()
                                                 : state.resources.ArrowDownImage.get();
    // Degrees 0 and 2 at spacing 250 put the arrow at x = 20 + 1 * 250 = 270, which is 30 left of
    // head 1 at x = 300.
    const float x = 20.0f + (firstPosition + targetPosition) / 2.0f * static_cast<float>(spacing);
    canvas.DrawImageAt(arrow, x, 665.0f, 0);
  }

  // Staff.
  canvas.SetDrawColour(1, 1, 1);
  for (int32_t k = 0; k <= 4; ++k) {
    canvas.FillRect(35.0f, static_cast<float>(713 - 14 * k), 570.0f, 1.0f);
  }

  // Note heads, each step half a staff space above the one before.
  for (int32_t i = 0; i <= steps; ++i) {
    const auto x = static_cast<float>(50 + i * spacing);
    const auto y = static_cast<float>(720 - 7 * i);
    canvas.SetDrawColour(1, 1, 1);
    canvas.FillOval(x, y, 23.0f, 15.0f);
    // The played colour is tested first, so it wins when both degrees match. In the plain scale
    // phase every head stays white.
    if (!plainScale && i == firstDegree) {
      canvas.SetDrawColour(155, 222, 255);
    } else if (!plainScale && i == targetDegree) {
      canvas.SetDrawColour(155, 255, 122);
    } else {
      canvas.SetDrawColour(255, 255, 255);
    }
    canvas.FillOval(x + 2.0f, y + 2.0f, 19.0f, 11.0f);
    // The stroke runs through the head's middle. Step 0 gets it at y 727 as a ledger line below
    // the staff, and step 2 at 713 on the lowest staff line, so even steps sit on lines and odd
    // ones between them.
    if (i % 2 == 0) {
      canvas.SetDrawColour(1, 1, 1);
      canvas.DrawLineSegment(x - 5.0f, y + 7.0f, x + 28.0f, y + 7.0f, 1);
    }
  }

  // The stroke at the place of step 13, whatever the step count. Kept so: with
  // 12 steps or more it lies in the panel; with fewer it falls right of it.
  canvas.SetDrawColour(1, 1, 1);
  canvas.DrawLineSegment(static_cast<float>(45 + 13 * spacing), 639.0f,
                         static_cast<float>(78 + 13 * spacing), 639.0f, 1);

  DrawVoiceRange(state, canvas, translate, state.voice.RangeSliderX);
  return 0;
}

int32_t DrawVoiceRange(const ProgramState& state, Canvas& canvas, const Translator& translate,
                       int32_t sliderX) {
  canvas.SetDrawColour(109, 184, 203);
  canvas.FillRect(20.0f, 585.0f, 600.0f, 40.0f);

  // The range the lesson can reach from the slider's position.
  const int32_t cells =
      state.tables.ScaleSemitone[state.lesson.ToneCount] + state.lesson.MaxInterval + 1;
  canvas.SetDrawColour(56, 136, 156);
  // The bar uses 16 pixels per semitone, as the ticks do. ToneCount 2 and MaxInterval 0 give 4 + 0
  // + 1 = 5 cells, which is 80 pixels from x = 20 + sliderX.
  canvas.FillRect(static_cast<float>(20 + sliderX), 593.0f, static_cast<float>(cells * 16), 24.0f);

  // A tick per semitone.
  canvas.SetDrawColour(1, 1, 1);
  for (int32_t k = 0; k <= 36; ++k) {
    const auto x = static_cast<float>(30 + 16 * k);
    canvas.DrawLineSegment(x, 598.0f, x, 613.0f, 1);
  }

  canvas.SelectFont(state.resources.SmallFont.get());
  for (const VoiceLabel& voice : kVoiceLabels) {
    const Text text = u"..." + translate(voice.name) + u"...";
    DrawTextCentered(canvas, text, voice.x, 590);
  }

  // Names of the white keys, with their octave's spelling.
  for (int32_t i = 0; i <= 36; ++i) {
    const int32_t p = i % 12;
    // Twelve is even, so i and p have the same parity. Even p below 5 are c, d and e, and odd p
    // above 4 are f, g, a and h. For i = 17, p is 5, so f is named.
    const bool whiteKey = (p < 5 && i % 2 == 0) || (p > 4 && i % 2 == 1);
    if (!whiteKey) continue;
    const Text& name = state.tables.NoteNames[p];
    Text text;
    // i = 0 gives C, 12 gives c and 24 gives c'. 36 is the only i in octave 3 and gives c''.
    switch (i / 12) {
      case 0:
        text = UpperCaseString(name);
        break;
      case 1:
        text = name;
        break;
      case 2:
        text = name + u"'";
        break;
      default:
        text = name + u"''";
        break;
    }
    DrawTextCentered(canvas, text, 30 + 16 * i, 620);
  }

  canvas.SetDrawColour(255, 255, 255);
  // The scale picture and the knob are drawn last, so they lie over the bar. The knob's left edge
  // is 2 pixels right of the bar's.
  canvas.DrawImageAt(state.resources.ScaleImage.get(), 20.0f, 600.0f, 0);
  canvas.DrawImageAt(state.resources.SliderImage.get(), static_cast<float>(sliderX + 22), 585.0f,
                     0);
  return 0;
}

}  // namespace tralindo
