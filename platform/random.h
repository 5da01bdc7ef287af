// The one seeded random generator of the program.
#pragma once

#include <cstdint>

namespace tralindo {

class Random {
 public:
  virtual ~Random() = default;
  virtual void SeedRandom(int32_t seed) = 0;
  // A uniform integer from low to high, both included (low <= high).
  virtual int32_t RandomIntInRange(int32_t low, int32_t high) = 0;
};

}  // namespace tralindo
