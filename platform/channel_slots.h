// The channels of the audio layer: a pool of slots, each with a generation
// that changes whenever the slot is taken again or let go, so that a channel
// reference outlives its channel harmlessly.
//
// A reference carries the slot and the slot's generation; it names the slot
// only while the slot is in use under that generation, so calls with a stale
// reference reach nothing. The pool holds at most kMaxChannels slots, and
// fewer when the sound output gives fewer sources. A fresh channel takes, in
// this order:
//   1. the slot whose playing ended longest ago (its source has stopped),
//   2. a slot not in use, or a new one while sources can still be made,
//   3. the slot cued longest ago that was never started,
//   4. the slot started longest ago, which the caller stops by cueing anew.
// So while any slot exists, a fresh channel is always had.
//
// The pool knows nothing of the library: it asks the sound output
// (ChannelSources) for sources, whether they have ended, and to delete them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio_layer.h"

namespace tralindo {

struct ChannelSlot {
  uint32_t generation = 0;
  bool inUse = false;
  bool started = false;
  uint64_t cuedAt = 0;     // order of cueing
  uint64_t startedAt = 0;  // order of starting
  uint32_t source = 0;     // the library's source; 0 while the output needs none
  // What the owner cued: the sound's index and its playback rate.
  int32_t sound = -1;
  float rate = 1.0f;
};

// What the pool asks of the sound output.
class ChannelSources {
 public:
  virtual ~ChannelSources() = default;
  // Gives `source` a new source when the output uses sources and it has
  // none. False when no more can be made; then the slot cannot serve.
  virtual bool ProvideSource(uint32_t& source) = 0;
  // False once the output has run out of sources: a new slot would get none.
  virtual bool MoreSourcesPossible() const = 0;
  // True when a source that was started has stopped at its end.
  virtual bool SourceHasEnded(uint32_t source) const = 0;
  // Stops and deletes a source.
  virtual void DeleteSource(uint32_t source) = 0;
};

class ChannelSlots {
 public:
  static constexpr int32_t kMaxChannels = 256;

  // A slot for a fresh channel, cued and not started, and its new reference;
  // 0 when no slot can serve.
  ChannelRef TakeFresh(ChannelSources& sources);
  // Cues a slot in use again, under the same reference.
  void Recue(ChannelSlot& slot);
  void MarkStarted(ChannelSlot& slot);
  // Every channel ends (a driver switch or a lost device): the sources are
  // deleted and every reference goes stale.
  void LetAllGo(ChannelSources& sources);

  // The slot that a valid reference names; null for a stale reference or one
  // never given.
  ChannelSlot* Find(ChannelRef ref);
  const ChannelSlot* Find(ChannelRef ref) const;
  const std::vector<ChannelSlot>& Slots() const { return slots_; }

 private:
  int32_t PickSlot(ChannelSources& sources);
  ChannelRef RefOf(int32_t index) const;
  int32_t IndexOf(ChannelRef ref) const;  // -1 when stale
  void Cue(ChannelSlot& slot);

  std::vector<ChannelSlot> slots_;
  uint64_t order_ = 0;
};

}  // namespace tralindo
