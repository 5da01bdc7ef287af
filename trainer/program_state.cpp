#include "trainer/program_state.h"

namespace tralindo {

void AllocateStartupTables(ProgramState& state) {
  state.localization.TranslationByKey.assign(999, Text());
  state.localization.SourceTextByKey.assign(999, Text());
  state.localization.LanguageTable.assign(20, Text());
  state.tables.NoteNames.assign(12, Text());
  state.audio.PianoSounds.assign(40, 0);
  state.audio.PianoChannels.assign(40, 0);
  state.detection.PitchClassTallies.assign(12, 0);
  state.tables.IntervalOfSemitone.assign(19, 0);
  state.detection.DeviationTrail.assign(21, 0);
  state.tables.ScaleSemitone.assign(22, 0);
  state.tables.DegreeOfSemitone.assign(29, 0);
  for (auto& row : state.lesson.LessonMatrix) row.fill(0);
  state.ToneQueue.assign(100, nullptr);
  state.Buttons.assign(20, nullptr);
}

void AllocateAnalysisTables(ProgramState& state) {
  state.audio.CaptureSample = NewAudioSample(88200, 44100, 2);
  state.audio.DiscardSample = NewAudioSample(88200, 44100, 2);
  state.detection.FftRe.assign(44100, 0.0f);
  state.detection.FftIm.assign(44100, 0.0f);
  state.detection.Magnitude.assign(44100, 0.0f);
  state.detection.SampleWindow.assign(63000, 0.0f);
  state.detection.FrequencyHistory.assign(101, 0.0f);
}

}  // namespace tralindo
