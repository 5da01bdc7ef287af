// Spectrum analysis of the sample window and the frequency history.
#pragma once

#include <cstdint>

namespace tralindo {
struct DetectionState;

int32_t AnalyseSpectrum(DetectionState& detection);
// In-place radix-2 decimation-in-time transform of n points (a power of two),
// unscaled, natural bin order.
int32_t Fft(int32_t n, float* re, float* im);
}  // namespace tralindo
