#include "trainer/tone_queue.h"

#include "platform/platform.h"
#include "trainer/piano_bank.h"
#include "trainer/program_state.h"

namespace tralindo {
namespace {

constexpr size_t kQueueSlots = 100;

// The due time of the head. Zeit 0 marks a free slot, so a due time that
// lands exactly on 0 (the clock passing through 0) is taken 1 ms later.
int32_t HeadTime(int32_t now, int32_t delay) {
  const int32_t due = ClockAdd(now, delay);
  return due == 0 ? 1 : due;
}

// True once InitToneQueue has made the 100 entries.
bool QueueReady(const ProgramState& state) {
  if (state.ToneQueue.size() < kQueueSlots) return false;
  for (const auto& tone : state.ToneQueue) {
    if (!tone) return false;
  }
  return true;
}

}  // namespace

int32_t InitToneQueue(ProgramState& state) {
  state.ToneQueue.resize(kQueueSlots);
  for (size_t i = 0; i < kQueueSlots; ++i) {
    state.ToneQueue[i] = SpielTonTyp::Create(static_cast<int32_t>(i), 0, 1.0f, 0);
  }
  return 0;
}

int32_t ClearToneQueue(ProgramState& state) {
  for (auto& tone : state.ToneQueue) {
    if (!tone) continue;
    tone->Zeit = 0;
    tone->Ton = 0;
  }
  return 0;
}

int32_t QueueTone(ProgramState& state, Platform& platform, int32_t note, float volume,
                  int32_t delay) {
  if (!QueueReady(state)) return 0;
  auto& queue = state.ToneQueue;
  size_t slot = 0;
  // Every slot walked is printed with its Zeit, and kept so: the queue's
  // diagnostic lines show how full it was when a tone came.
  for (;; ++slot) {
    platform.console.PrintLine(StringFromInt(static_cast<int32_t>(slot)) + u" " +
                               StringFromInt(queue[slot]->Zeit));
    if (queue[slot]->Zeit == 0) break;
    if (slot + 1 == kQueueSlots) return 0;  // no free slot at all
  }
  // The last slot must stay free behind the last tone, so 99 tones is the
  // most the queue holds; a further tone is dropped.
  if (slot + 1 == kQueueSlots) return 0;
  SpielTonTyp& tone = *queue[slot];
  tone.Zeit = delay;
  tone.Volume = volume;
  tone.Ton = note;
  if (slot == 0) tone.Zeit = HeadTime(platform.clock.MillisecondClock(), delay);
  return 0;
}

int32_t ServiceToneQueue(ProgramState& state, Platform& platform) {
  // Every turn passes here: the audio layer's housekeeping runs at the same pace.
  platform.audio.ServiceAudioOutput();
  if (!QueueReady(state)) return 0;
  auto& queue = state.ToneQueue;
  SpielTonTyp& head = *queue[0];
  if (head.Zeit == 0) return 0;
  if (!ClockIsPast(platform.clock.MillisecondClock(), head.Zeit)) return 0;

  PlayPianoTone(state, platform.audio, head.Ton, head.Volume);

  // Move every tone up by one slot, up to and including the first free one.
  size_t j = 0;
  for (; j + 1 < kQueueSlots; ++j) {
    queue[j]->Zeit = queue[j + 1]->Zeit;
    queue[j]->Ton = queue[j + 1]->Ton;
    queue[j]->Volume = queue[j + 1]->Volume;
    if (queue[j]->Zeit == 0) break;
  }
  if (j + 1 == kQueueSlots) {
    queue[j]->Zeit = 0;
    queue[j]->Ton = 0;
  }
  // The new head's delay counts from this playing.
  if (head.Zeit != 0) head.Zeit = HeadTime(platform.clock.MillisecondClock(), head.Zeit);
  return 0;
}

int32_t PlayScaleFigure(ProgramState& state, Platform& platform) {
  ClearToneQueue(state);
  static constexpr int32_t kSteps[7] = {0, 2, 4, 5, 7, 4, 0};
  for (int32_t k = 0; k < 7; ++k) {
    QueueTone(state, platform, state.voice.KeyNote + kSteps[k], 0.5f, k == 0 ? 50 : 200);
  }
  return 0;
}

int32_t ReplayExercise(ProgramState& state, Platform& platform) {
  const ExerciseState& ex = state.exercise;
  ClearToneQueue(state);
  QueueTone(state, platform, ex.FirstTone, 1.0f, 10);
  const int32_t second =
      ex.Direction == 1 ? ex.FirstTone + ex.Interval : ex.FirstTone - ex.Interval;
  float volume = 1.0f;
  for (int32_t k = 0; k < 21; ++k) {
    volume = volume * 0.9f;
    QueueTone(state, platform, second, volume, 150);
  }
  return 0;
}
}  // namespace tralindo
