// The program-wide state: every variable of the trainer, grouped by subject,
// each existing once in one ProgramState that every part reaches by reference.
// The pitch detection and the translation own their parts (DetectionState,
// LocalizationState); the program state holds one of each.
// First values are those a run starts with; nothing is saved between runs.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "localization/localization_state.h"
#include "pitch/detection_state.h"
#include "platform/audio_layer.h"
#include "platform/openal_api.h"
#include "platform/text.h"
#include "trainer/spiel_ton_typ.h"

namespace tralindo {

class Font;
class Image;
// The screen buttons (trainer/knopf_type.h), which draw themselves from this
// state: named here, not included, so that the two do not include each other.
class KnopfType;

struct LessonState {
  int32_t ToneCount = 0;  // 2 from start-up (piano bank)
  int32_t MaxInterval = 0;
  std::array<std::array<int32_t, 10>, 10> LessonMatrix{};  // [row][column]
  int32_t LessonTotal = 0;
  int32_t LessonRemaining = 0;
  int32_t ExercisesSinceReset = 0;
  float QualityPercent = 0.0f;
};

struct ExerciseState {
  int32_t Direction = 0;
  int32_t LowerTone = 0;
  int32_t UpperTone = 0;
  int32_t Interval = 0;
  int32_t FirstTone = 0;
  int32_t TargetPitchClass = 0;
  int32_t PreviousTarget = 0;
};

// The values of PhaseState::ResultState: how the exercise ended, shown as the
// background of the deviation meter.
namespace result_state {
constexpr int32_t kNone = 0;    // listening or pausing: white
constexpr int32_t kMissed = 1;  // the target was not sung in time: red
constexpr int32_t kSung = 2;    // the target was sung: green
}  // namespace result_state

// The values of VoiceRangeState::SliderState.
namespace slider_state {
constexpr int32_t kIdle = 0;
// The range slider is held: its knob follows the pointer.
constexpr int32_t kDragged = 1;
// The voice range or the largest interval changed: the running exercise ends
// and the lesson starts again.
constexpr int32_t kChanged = 2;
}  // namespace slider_state

struct PhaseState {
  int32_t ResultState = 0;
  int32_t Listening = 0;
  int32_t ShowScalePhase = 0;
};

struct VoiceRangeState {
  int32_t KeyNote = 0;
  int32_t OctaveOffset = 12;
  int32_t RangeSliderX = 192;
  int32_t SliderState = 0;
};

struct NoteTables {
  std::vector<Text> NoteNames;              // 12
  std::vector<int32_t> IntervalOfSemitone;  // 19
  std::vector<int32_t> ScaleSemitone;       // 22
  std::vector<int32_t> DegreeOfSemitone;    // 29
};

struct AudioState {
  AlDevice OutputDevice = nullptr;
  std::vector<Text> AudioDriverNames;
  std::vector<SoundRef> PianoSounds;      // 40
  std::vector<ChannelRef> PianoChannels;  // 40
};

struct Resources {
  Text DataPath;
  std::shared_ptr<Font> SmallFont, ButtonFont, TitleFont, LargeFont;
  std::shared_ptr<Image> ButtonImage, SliderImage, ScaleImage, BackgroundImage, TitleImage,
      ArrowDownImage, ArrowUpImage, FlagImage;
};

struct ProgramState {
  LessonState lesson;
  ExerciseState exercise;
  PhaseState phase;
  VoiceRangeState voice;
  NoteTables tables;
  DetectionState detection;
  AudioState audio;
  Resources resources;
  LocalizationState localization;
  std::vector<std::shared_ptr<SpielTonTyp>> ToneQueue;  // 100
  std::vector<std::shared_ptr<KnopfType>> Buttons;      // 20
};

// Creates the tables of the state with their sizes, zero-filled, as start-up
// does before the window opens (translation caches, language table, note
// names, sounds and channels, tallies, interval and scale tables, trail,
// lesson matrix, tone queue slots, buttons).
void AllocateStartupTables(ProgramState& state);
// Creates the capture buffers and analysis tables, as start-up does after the
// window has opened.
void AllocateAnalysisTables(ProgramState& state);

}  // namespace tralindo
