#include "pitch/spectrum.h"

#include "trainer/program_state.h"

namespace tralindo {
int32_t AnalyseSpectrum(DetectionState&) { return 0; }
int32_t Fft(int32_t, float*, float*) { return 0; }
}  // namespace tralindo
