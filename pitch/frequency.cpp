#include "pitch/frequency.h"

#include <cmath>

namespace tralindo {
namespace {
// The constants as single-precision values; the note frequency widens them to
// double, so its base and ratio are the float values, not the decimal ones.
constexpr float kHalf = 2.0f;
constexpr float kFoldCeiling = 32.7f;
constexpr float kLowestBoundary = 16.830728f;  // a quarter tone above c = 16.35 Hz
constexpr float kSemitoneRatio = 1.059463f;
constexpr float kNoteZero = 16.35159111f;
}  // namespace

float FoldFrequency(float f) {
  f = f / kHalf;
  while (f >= kFoldCeiling) f = f / kHalf;
  return f;
}

double NoteFrequency(int32_t n) {
  return static_cast<double>(kNoteZero) *
         std::pow(static_cast<double>(kSemitoneRatio), static_cast<double>(n));
}

void TallyPitchClass(std::vector<int32_t>& tallies, float f) {
  const float folded = FoldFrequency(f);
  // The running boundary is carried in double, so it drifts from the float
  // powers of the ratio only by the double's rounding.
  double boundary = kLowestBoundary;
  int32_t k = 0;
  while (static_cast<double>(folded) >= boundary) {
    boundary = boundary * static_cast<double>(kSemitoneRatio);
    ++k;
  }
  tallies[static_cast<size_t>(k % 12)] += 1;
}
}  // namespace tralindo
