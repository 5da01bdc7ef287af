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

namespace tralindo {

class Font;
class Image;
struct Platform;
struct ProgramState;

// One timed tone of the tone queue.
class SpielTonTyp {
 public:
  int32_t Nr = 0;
  int32_t Zeit = 0;     // 0: free; head: due time; others: delay after the slot before
  float Volume = 0.0f;
  int32_t Ton = 0;      // note index without the octave offset
  static std::shared_ptr<SpielTonTyp> Create(int32_t Nr, int32_t Zeit, float Volume, int32_t Ton);
};

// A screen button.
class KnopfType {
 public:
  int32_t Nr = 0;
  int32_t X = 0;
  int32_t Y = 0;
  int32_t B = 0;
  int32_t H = 0;
  tralindo::Text Text;
  int32_t Color = 0;
  int32_t Aktiv = 0;
  int32_t da = 0;
  int32_t Blink = 0;
  int32_t BlinkTimer = 0;

  // Draws this button.
  int32_t Male(ProgramState& state, Platform& platform);
  // Draws every button of state.Buttons in slot order.
  static int32_t Malen(ProgramState& state, Platform& platform);
  static std::shared_ptr<KnopfType> Create(int32_t Nr, int32_t X, int32_t Y,
                                           const tralindo::Text& Text, int32_t Color,
                                           int32_t Aktiv);
  // When the left button is held: waits for its release and returns the Nr of
  // the first active button under the pointer, else 0.
  static int32_t KlickAuf(ProgramState& state, Platform& platform);
};

struct LessonState {
  int32_t ToneCount = 0;     // 2 from start-up (piano bank)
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
