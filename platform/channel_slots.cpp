/*
 * Hands out generation-checked channel references from a pool that grows to at most kMaxChannels
 * slots. TakeFresh picks a slot through PickSlot, renews its generation when it took a live
 * channel, cues it, and packs slot and generation into the reference that Find later checks. Cue
 * and MarkStarted stamp slots from the shared counter order_, and PickSlot takes smaller stamps as
 * older.
 */
#include "platform/channel_slots.h"

namespace tralindo {

namespace {

// A channel reference: the slot number + 1 in the low bits, the slot's
// generation above them; always positive, never 0.
constexpr int kSlotBits = 12;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
// Generations take the 19 bits above the slot bits, which keeps references below 2^31 and
// positive; slot index 5 at generation 3 gives (3 << 12) | 6 = 12294.
constexpr uint32_t kGenerationMask = (1u << (31 - kSlotBits)) - 1;
// Slot numbers + 1 go up to 256, which must fit in the 12 low bits.
static_assert(ChannelSlots::kMaxChannels < static_cast<int32_t>(kSlotMask));

void NextGeneration(ChannelSlot& slot) {
  slot.generation = (slot.generation + 1) & kGenerationMask;
}

}  // namespace

ChannelRef ChannelSlots::RefOf(int32_t index) const {
  const uint32_t generation = slots_[static_cast<size_t>(index)].generation & kGenerationMask;
  return static_cast<ChannelRef>((generation << kSlotBits) | static_cast<uint32_t>(index + 1));
}

int32_t ChannelSlots::IndexOf(ChannelRef ref) const {
  if (ref <= 0) return -1;
  const auto bits = static_cast<uint32_t>(ref);
  const uint32_t slotPlusOne = bits & kSlotMask;
  if (slotPlusOne == 0 || slotPlusOne > slots_.size()) return -1;
  const ChannelSlot& slot = slots_[slotPlusOne - 1];
  // A generation mismatch means the slot was taken again or let go since the reference was made.
  if (!slot.inUse || (slot.generation & kGenerationMask) != (bits >> kSlotBits)) return -1;
  return static_cast<int32_t>(slotPlusOne - 1);
}

ChannelSlot* ChannelSlots::Find(ChannelRef ref) {
  const int32_t index = IndexOf(ref);
  return index < 0 ? nullptr : &slots_[static_cast<size_t>(index)];
}

const ChannelSlot* ChannelSlots::Find(ChannelRef ref) const {
  const int32_t index = IndexOf(ref);
  return index < 0 ? nullptr : &slots_[static_cast<size_t>(index)];
}

int32_t ChannelSlots::PickSlot(ChannelSources& sources) {
  const auto count = static_cast<int32_t>(slots_.size());
  const auto oldest = [&](auto&& eligible, auto&& orderOf) {
    int32_t best = -1;
    for (int32_t i = 0; i < count; ++i) {
      const ChannelSlot& c = slots_[static_cast<size_t>(i)];
      if (eligible(c) && (best < 0 || orderOf(c) < orderOf(slots_[static_cast<size_t>(best)])))
        best = i;
    }
    return best;
  };
  const auto startedAt = [](const ChannelSlot& c) { return c.startedAt; };
  const auto cuedAt = [](const ChannelSlot& c) { return c.cuedAt; };
  const auto hasEnded = [&](const ChannelSlot& c) {
    return c.source != 0 && c.started && sources.SourceHasEnded(c.source);
  };

  // 1. A channel that has played to its end.
  int32_t index = oldest([&](const ChannelSlot& c) { return c.inUse && hasEnded(c); }, startedAt);
  if (index >= 0) return index;
  // 2. A slot not in use, or a new one.
  for (int32_t i = 0; i < count; ++i) {
    ChannelSlot& c = slots_[static_cast<size_t>(i)];
    if (c.inUse) continue;
    // Only the first free slot is tried; if it gets no source, the pool grows instead.
    if (sources.ProvideSource(c.source)) return i;
    break;
  }
  if (count < kMaxChannels && sources.MoreSourcesPossible()) {
    slots_.emplace_back();
    if (sources.ProvideSource(slots_.back().source)) return count;
    // A new slot that got no source is removed again.
    slots_.pop_back();
  }
  // 3. The channel cued longest ago that never started.
  index = oldest([](const ChannelSlot& c) { return c.inUse && !c.started; }, cuedAt);
  if (index >= 0) return index;
  // 4. The channel started longest ago.
  return oldest([](const ChannelSlot& c) { return c.inUse; }, startedAt);
}

void ChannelSlots::Cue(ChannelSlot& slot) {
  slot.inUse = true;
  slot.started = false;
  slot.cuedAt = ++order_;
  slot.startedAt = 0;
}

ChannelRef ChannelSlots::TakeFresh(ChannelSources& sources) {
  const int32_t index = PickSlot(sources);
  if (index < 0) return 0;
  ChannelSlot& slot = slots_[static_cast<size_t>(index)];
  // A slot let go by LetAllGo got its new generation then.
  if (slot.inUse) NextGeneration(slot);
  Cue(slot);
  return RefOf(index);
}

// The generation stays, so the channel's existing reference still finds the slot.
void ChannelSlots::Recue(ChannelSlot& slot) { Cue(slot); }

void ChannelSlots::MarkStarted(ChannelSlot& slot) {
  // Only the first start is stamped, so a channel started again without a cue keeps its original
  // order.
  if (slot.started) return;
  slot.started = true;
  slot.startedAt = ++order_;
}

void ChannelSlots::LetAllGo(ChannelSources& sources) {
  for (ChannelSlot& slot : slots_) {
    if (slot.source != 0) {
      sources.DeleteSource(slot.source);
      slot.source = 0;
    }
    // Bumping here rather than at the next take makes references stale at once, even while the
    // slot stays free.
    if (slot.inUse) NextGeneration(slot);
    slot.inUse = false;
    slot.started = false;
  }
}

}  // namespace tralindo
