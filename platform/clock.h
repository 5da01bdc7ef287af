// The millisecond clock and sleeping.
#pragma once

#include <cstdint>

namespace tralindo {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds of a monotonic counter as a signed 32-bit value that wraps.
  // Compare two readings by their signed difference, never directly.
  virtual int32_t MillisecondClock() = 0;
  // Sleeps for about that many milliseconds.
  virtual void Delay(int32_t milliseconds) = 0;
};

// True when reading `now` is strictly later than `deadline`, correct across
// a wrap of the 32-bit counter.
inline bool ClockIsPast(int32_t now, int32_t deadline) {
  return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(deadline)) > 0;
}

// Adds milliseconds to a clock reading with wrap-around (no signed overflow).
inline int32_t ClockAdd(int32_t reading, int32_t milliseconds) {
  return static_cast<int32_t>(static_cast<uint32_t>(reading) + static_cast<uint32_t>(milliseconds));
}

}  // namespace tralindo
