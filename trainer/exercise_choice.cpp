#include "trainer/exercise_choice.h"

#include <vector>

#include "pitch/capture.h"
#include "platform/platform.h"
#include "trainer/exercise_loop.h"
#include "trainer/knopf_type.h"
#include "trainer/language.h"
#include "trainer/lesson.h"
#include "trainer/piano_bank.h"
#include "trainer/program_state.h"
#include "trainer/screen_resources.h"

namespace tralindo {
namespace {

// One draw: a direction, a lower scale step (0 .. ToneCount) and an upper
// scale step (0 .. 6).
struct Draw {
  int32_t direction = 0;
  int32_t lowerStep = 0;
  int32_t upperStep = 0;
};

int32_t TableAt(const std::vector<int32_t>& table, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= table.size()) return 0;
  return table[static_cast<size_t>(index)];
}

// Writes the exercise of a draw to the program-wide variables.
void ApplyDraw(ProgramState& state, const Draw& d) {
  ExerciseState& ex = state.exercise;
  ex.Direction = d.direction;
  ex.LowerTone = TableAt(state.tables.ScaleSemitone, d.lowerStep);
  ex.UpperTone = TableAt(state.tables.ScaleSemitone, d.upperStep);
  if (ex.UpperTone < ex.LowerTone) ex.UpperTone += 12;
  ex.FirstTone = ex.LowerTone + state.voice.KeyNote;
  ex.Interval = ex.UpperTone - ex.LowerTone;
}

int32_t TargetOfExercise(const ProgramState& state) {
  const ExerciseState& ex = state.exercise;
  return ex.Direction == 0 ? ex.FirstTone % 12 : (ex.FirstTone + ex.Interval) % 12;
}

// Tests 1 and 2: the lesson still needs the pair and the learner allows the
// interval.
bool LessonAllows(const ProgramState& state) {
  return CurrentCell(state) < 4 && state.exercise.Interval <= state.lesson.MaxInterval;
}

bool PassesAllTests(const ProgramState& state) {
  return LessonAllows(state) && TargetOfExercise(state) != state.exercise.PreviousTarget;
}

// Every draw the lesson offers, split by the tests it passes.
struct Candidates {
  std::vector<Draw> allowed;   // pass tests 1 and 2
  std::vector<Draw> drawable;  // pass all three tests
};

Candidates Enumerate(ProgramState& state) {
  Candidates result;
  for (int32_t direction = 0; direction <= 1; ++direction) {
    for (int32_t lower = 0; lower <= state.lesson.ToneCount; ++lower) {
      for (int32_t upper = 0; upper <= 6; ++upper) {
        const Draw d{direction, lower, upper};
        ApplyDraw(state, d);
        if (!LessonAllows(state)) continue;
        result.allowed.push_back(d);
        if (PassesAllTests(state)) result.drawable.push_back(d);
      }
    }
  }
  return result;
}

// Draws until an attempt passes the three tests: uniform over the draws that
// pass. Only called when at least one passes, so every attempt succeeds with a
// chance of at least 1 in 112; the bound on the attempts is never reached in
// practice and only keeps a broken generator from hanging the program.
void DrawExercise(ProgramState& state, Random& random, const std::vector<Draw>& drawable) {
  constexpr int32_t kMaxAttempts = 100000;
  for (int32_t attempt = 0; attempt < kMaxAttempts; ++attempt) {
    Draw d;
    d.direction = random.RandomIntInRange(0, 1);
    d.lowerStep = random.RandomIntInRange(0, state.lesson.ToneCount);
    d.upperStep = random.RandomIntInRange(0, 6);
    ApplyDraw(state, d);
    if (PassesAllTests(state)) return;
  }
  const auto last = static_cast<int32_t>(drawable.size()) - 1;
  ApplyDraw(state, drawable[static_cast<size_t>(random.RandomIntInRange(0, last))]);
}

}  // namespace

// When no draw passes all three tests but some pass the first two, the
// previous target is the only obstacle and one of those is taken; when none
// passes the first two, the lesson has run out of work and grows (or, at its
// full reach, is refilled), after which the primes or the newest intervals
// are drawable again.
int32_t ChooseExercise(ProgramState& state, Platform& platform) {
  constexpr int32_t kMaxGrowths = 10;  // more than the lesson's whole reach
  for (int32_t growth = 0; growth <= kMaxGrowths; ++growth) {
    const Candidates c = Enumerate(state);
    if (!c.drawable.empty()) {
      DrawExercise(state, platform.random, c.drawable);
      return 0;
    }
    if (!c.allowed.empty()) {
      const auto last = static_cast<int32_t>(c.allowed.size()) - 1;
      ApplyDraw(state, c.allowed[static_cast<size_t>(platform.random.RandomIntInRange(0, last))]);
      return 0;
    }
    GrowLesson(state, platform.console);
  }
  // Unreachable with the program's tables: a refilled lesson always allows a
  // draw. Take any draw rather than none.
  ApplyDraw(state, Draw{});
  return 0;
}

int32_t NextExercise(ProgramState& state, Platform& platform) {
  Console& console = platform.console;
  console.PrintLine(u"-------------------------------------");
  ChooseExercise(state, platform);

  ExerciseState& ex = state.exercise;
  console.PrintLine(u"MaxTon: " + StringFromInt(state.lesson.ToneCount) + u"    max-inter: " +
                    StringFromInt(state.lesson.MaxInterval));
  // The direction line comes twice, and is kept so: an exercise's diagnostic
  // lines stay line for line as they have always read, for comparing runs.
  console.PrintLine(u"richtung: " + StringFromInt(ex.Direction));
  console.PrintLine(u"richtung: " + StringFromInt(ex.Direction));
  console.PrintLine(u"Scala Oben: " + StringFromInt(ex.UpperTone));
  console.PrintLine(u"Scala Unten: " + StringFromInt(ex.LowerTone));
  console.PrintLine(u"VorspielTon: " + StringFromInt(ex.FirstTone));
  console.PrintLine(u"Intervall : " + StringFromInt(ex.Interval));
  console.PrintLine(Text());

  state.lesson.ExercisesSinceReset += 1;
  for (const auto slot : {size_t{button_slot::kReplay}, size_t{button_slot::kFirstTone}}) {
    if (slot < state.Buttons.size() && state.Buttons[slot]) state.Buttons[slot]->Aktiv = 1;
  }
  LabelIntervalButtons(state, TranslatorOf(state, platform), ex.Interval);
  SelectIntervalButton(state, TableAt(state.tables.IntervalOfSemitone, ex.Interval) + 10);

  if (ex.Direction == 0) {
    // Downward: the upper tone sounds, the lower one is to be sung.
    ex.TargetPitchClass = ex.FirstTone % 12;
    ex.FirstTone = ex.UpperTone + state.voice.KeyNote;
    PlayPianoTone(state, platform.audio, ex.FirstTone, 1.0f);
  } else {
    PlayPianoTone(state, platform.audio, ex.FirstTone, 1.0f);
    ex.TargetPitchClass = (ex.FirstTone + ex.Interval) % 12;
  }
  ex.PreviousTarget = ex.TargetPitchClass;

  ResetDetection(state.detection, platform.al, platform.console);
  RunExercise(state, platform);
  return 0;
}
}  // namespace tralindo
