#include "pitch/frequency.h"

namespace tralindo {
float FoldFrequency(float f) { return f; }
double NoteFrequency(int32_t) { return 0.0; }
void TallyPitchClass(std::vector<int32_t>&, float) {}
}  // namespace tralindo
