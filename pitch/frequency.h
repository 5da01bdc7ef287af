// Frequency arithmetic: folding into the reference octave, note frequencies,
// and tallying the pitch class of a detection.
#pragma once

#include <cstdint>
#include <vector>

namespace tralindo {

float FoldFrequency(float f);
double NoteFrequency(int32_t n);
void TallyPitchClass(std::vector<int32_t>& tallies, float f);
}  // namespace tralindo
