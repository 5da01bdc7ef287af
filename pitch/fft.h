// The radix-2 decimation-in-time transform of the spectrum analysis.
#pragma once

#include <cstdint>
#include <vector>

namespace tralindo {

// In-place radix-2 decimation-in-time transform of n points (a power of two),
// unscaled, natural bin order.
int32_t Fft(int32_t n, float* re, float* im);

// The same transform, with the same bits, of n real values read from `in`
// (the imaginary parts 0) into re and im; `in` is left as it was.
void FftOfReal(int32_t n, const float* in, float* re, float* im);

// The magnitudes of `count` bins of a transform: sqrt(im^2 + re^2), computed
// in double precision and stored as single-precision floats.
void MagnitudesOf(int32_t count, const float* re, const float* im, float* magnitude);

// The builds of the butterflies for the processor's vector units. All give
// the same bits; the functions above use the best one the processor runs.
enum class FftVariant { kBaseline, kAvx2, kAvx512 };

// The variants this processor runs, the best one last.
const std::vector<FftVariant>& SupportedFftVariants();

// The functions above with a variant of SupportedFftVariants(), so that each
// can be checked.
int32_t FftWithVariant(FftVariant variant, int32_t n, float* re, float* im);
void FftOfRealWithVariant(FftVariant variant, int32_t n, const float* in, float* re, float* im);
void MagnitudesWithVariant(FftVariant variant, int32_t count, const float* re, const float* im,
                           float* magnitude);

}  // namespace tralindo
