/*
 * Gives the state's tables their fixed sizes, filled with zero, null or empty text.
 * AllocateStartupTables runs before the window opens and AllocateAnalysisTables after it. assign
 * replaces any contents, so a repeated call clears loaded sounds, names and buttons.
 */
#include "trainer/program_state.h"

#include "localization/translation.h"

namespace tralindo {

void AllocateStartupTables(ProgramState& state) {
  AllocateTranslationTables(state.localization);
  state.tables.NoteNames.assign(12, Text());
  state.audio.PianoSounds.assign(40, 0);
  state.audio.PianoChannels.assign(40, 0);
  AllocateDetectionTables(state.detection);
  state.tables.IntervalOfSemitone.assign(19, 0);
  state.tables.ScaleSemitone.assign(22, 0);
  state.tables.DegreeOfSemitone.assign(29, 0);
  for (auto& row : state.lesson.LessonMatrix) row.fill(0);
  state.ToneQueue.assign(100, nullptr);
  state.Buttons.assign(20, nullptr);
}

void AllocateAnalysisTables(ProgramState& state) { AllocateAnalysisBuffers(state.detection); }

}  // namespace tralindo
