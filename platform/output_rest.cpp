#include "platform/output_rest.h"

#include "platform/clock.h"

namespace tralindo {

void OutputRest::DeviceStarted(int32_t now) {
  resting_ = false;
  quietAt_ = now;
}

bool OutputRest::SoundStarts(int32_t now, int32_t lengthMs) {
  const int32_t end = ClockAdd(now, (lengthMs > 0 ? lengthMs : 0) + kTailMs);
  // Of two sounds, the one that ends later decides; a reading from before
  // a long rest is in the past and gives way to any new sound.
  if (resting_ || !ClockIsPast(quietAt_, end)) quietAt_ = end;
  const bool wake = resting_;
  resting_ = false;
  return wake;
}

bool OutputRest::RestDue(int32_t now) const { return !resting_ && !ClockIsPast(quietAt_, now); }

void OutputRest::StillSounding(int32_t now) { quietAt_ = ClockAdd(now, kLookAgainMs); }

}  // namespace tralindo
