// What the transform's dispatcher (pitch/fft.cpp) calls in each build of the
// butterflies. Every build is one source file compiled for one instruction
// set and fills one FftBackend; they all give the same bits. Only pointers
// pass between the files, so the builds need not agree on how vectors are
// passed.
#pragma once

#include <cstdint>

#include "pitch/fft_twiddles.h"

namespace tralindo {

// Transforms of 2^7 points and more run on vectors; the smaller ones one
// butterfly at a time (FftSmallTransform).
constexpr int32_t kSmallestVectorStages = 7;

struct FftBackend {
  // The in-place transform of n = 2^m points (m >= kSmallestVectorStages).
  void (*inPlace)(int32_t n, int32_t m, float* re, float* im, FftTwiddles twiddles);
  // The transform of n = 2^m real values read from `in` (left as it was)
  // into re and im; the imaginary parts are worked on in `work` (n floats)
  // and written to im by the last stage.
  void (*real)(int32_t n, int32_t m, const float* in, float* re, float* work, float* im,
               FftTwiddles twiddles);
  // sqrt(im^2 + re^2) of `count` bins, in double precision, stored as floats.
  void (*magnitudes)(int32_t count, const float* re, const float* im, float* magnitude);
};

// For the instruction set the whole program is built for (pitch/fft_plain.cpp).
extern const FftBackend kFftPlainBackend;
// For processors with AVX2 (pitch/fft_avx2.cpp) and with AVX-512
// (pitch/fft_avx512.cpp); built on x86-64 only.
extern const FftBackend kFftAvx2Backend;
extern const FftBackend kFftAvx512Backend;

// The scalar parts, in pitch/fft_plain.cpp: the whole transform of fewer
// than 2^7 points, and the bit-reversal sorting of one array of 2^m entries
// that the in-place transforms of every build call.
void FftSmallTransform(int32_t n, int32_t m, float* re, float* im, FftTwiddles twiddles);
void BitReverseTiled(float* a, int32_t m);

}  // namespace tralindo
