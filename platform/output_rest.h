// When a playback device may rest (be paused, so that neither the library
// nor the sound server mixes silence) and when it must be woken.
//
// Every sound that starts tells how long it lasts; the device may rest once
// the last of them should have ended, plus a tail for what the library and
// the server still hold in their buffers. The owner then confirms that no
// sound is playing before it pauses the device (a sound may have been slowed
// down after its start); if one still plays, it looks again a little later.
#pragma once

#include <cstdint>

namespace tralindo {

class OutputRest {
 public:
  static constexpr int32_t kTailMs = 250;
  static constexpr int32_t kLookAgainMs = 200;

  // A fresh device runs at `now`, with nothing sounding yet.
  void DeviceStarted(int32_t now);
  // A sound of `lengthMs` starts at `now`. True when the device rests and
  // must be woken before the sound is started.
  bool SoundStarts(int32_t now, int32_t lengthMs);
  // True when the device is awake and every sound should have ended by `now`.
  bool RestDue(int32_t now) const;
  // A sound still plays at `now` although RestDue said otherwise.
  void StillSounding(int32_t now);
  // The device has been paused.
  void Rested() { resting_ = true; }
  bool Resting() const { return resting_; }

 private:
  bool resting_ = false;
  int32_t quietAt_ = 0;  // clock reading from which nothing sounds
};

}  // namespace tralindo
