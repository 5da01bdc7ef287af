// The timed tone of the tone queue.
#pragma once

#include <cstdint>
#include <memory>

namespace tralindo {

// One timed tone of the tone queue.
class SpielTonTyp {
 public:
  int32_t Nr = 0;
  int32_t Zeit = 0;  // 0: free; head: due time; others: delay after the slot before
  float Volume = 0.0f;
  int32_t Ton = 0;  // note index without the octave offset
  static std::shared_ptr<SpielTonTyp> Create(int32_t Nr, int32_t Zeit, float Volume, int32_t Ton);
};

}  // namespace tralindo
