// The transform's front: it chooses, once, the best build of the butterflies
// that the processor runs (pitch/fft_plain.cpp, and on x86-64 fft_avx2.cpp and
// fft_avx512.cpp, each compiled for its instruction set), and hands each call
// the size's twiddle table and working memory.
#include "pitch/fft.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pitch/fft_backend.h"
#include "pitch/fft_twiddles.h"

namespace tralindo {
namespace {

int32_t StageCount(int32_t n) {
  return static_cast<int32_t>(std::log(static_cast<double>(n)) / std::log(2.0));
}

// The working array of the imaginary parts of the real transform, n floats
// of this thread's own, kept between transforms. Its start lies half a page
// (plus a little) away from the start of im in the cache's set mapping: the
// state's arrays are allocated alike, so re and im would otherwise meet in
// the same cache sets at every entry.
float* WorkArray(int32_t n, const float* im) {
  constexpr size_t kPage = 4096;
  constexpr size_t kApart = kPage / 2 + 192;
  thread_local std::vector<float> buffer;
  const size_t size = static_cast<size_t>(n) + kPage / sizeof(float);
  if (buffer.size() < size) buffer.assign(size, 0.0f);
  const uintptr_t start = reinterpret_cast<uintptr_t>(buffer.data());
  const uintptr_t wanted = (reinterpret_cast<uintptr_t>(im) + kApart) % kPage;
  const size_t shift = (wanted + kPage - start % kPage) % kPage;
  return buffer.data() + shift / sizeof(float);
}

std::vector<FftVariant> FindVariants() {
  std::vector<FftVariant> variants{FftVariant::kBaseline};
#if defined(TRALINDO_FFT_X86_BUILDS)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) variants.push_back(FftVariant::kAvx2);
  if (__builtin_cpu_supports("avx512f")) variants.push_back(FftVariant::kAvx512);
#endif
  return variants;
}

const FftBackend& BackendOf(FftVariant variant) {
  switch (variant) {
#if defined(TRALINDO_FFT_X86_BUILDS)
    case FftVariant::kAvx512:
      return kFftAvx512Backend;
    case FftVariant::kAvx2:
      return kFftAvx2Backend;
#endif
    default:
      return kFftPlainBackend;
  }
}

FftVariant BestVariant() {
  static const FftVariant best = SupportedFftVariants().back();
  return best;
}
}  // namespace

const std::vector<FftVariant>& SupportedFftVariants() {
  static const std::vector<FftVariant> variants = FindVariants();
  return variants;
}

int32_t FftWithVariant(FftVariant variant, int32_t n, float* re, float* im) {
  const int32_t m = StageCount(n);
  const FftTwiddles twiddles = TwiddlesOfSize(m);
  if (m < kSmallestVectorStages) {
    FftSmallTransform(n, m, re, im, twiddles);
  } else {
    BackendOf(variant).inPlace(n, m, re, im, twiddles);
  }
  return 0;
}

void FftOfRealWithVariant(FftVariant variant, int32_t n, const float* in, float* re, float* im) {
  const int32_t m = StageCount(n);
  if (m < kSmallestVectorStages) {
    for (int32_t i = 0; i < n; ++i) {
      re[i] = in[i];
      im[i] = 0.0f;
    }
    FftWithVariant(variant, n, re, im);
    return;
  }
  BackendOf(variant).real(n, m, in, re, WorkArray(n, im), im, TwiddlesOfSize(m));
}

void MagnitudesWithVariant(FftVariant variant, int32_t count, const float* re, const float* im,
                           float* magnitude) {
  BackendOf(variant).magnitudes(count, re, im, magnitude);
}

int32_t Fft(int32_t n, float* re, float* im) { return FftWithVariant(BestVariant(), n, re, im); }

void FftOfReal(int32_t n, const float* in, float* re, float* im) {
  FftOfRealWithVariant(BestVariant(), n, in, re, im);
}

void MagnitudesOf(int32_t count, const float* re, const float* im, float* magnitude) {
  MagnitudesWithVariant(BestVariant(), count, re, im, magnitude);
}

}  // namespace tralindo
