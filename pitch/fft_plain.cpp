// The transform for the instruction set the whole program is built for: the
// butterflies on vectors of four lanes, which the compiler maps onto the
// set's registers (two SSE2 registers a vector of doubles on x86-64), and the
// scalar parts that every build shares.
#include <cstdint>
#include <utility>

#include "pitch/fft_backend.h"
#include "pitch/fft_twiddles.h"
#include "pitch/fft_vector_kernels.h"

namespace tralindo {
namespace {
// The sorting as the textbook loop gives it, for the small sizes.
void BitReverseSmall(int32_t n, float* re, float* im) {
  const int32_t nd2 = n / 2;
  int32_t j = nd2;
  for (int32_t i = 1; i <= n - 2; ++i) {
    if (i < j) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
    int32_t k = nd2;
    while (k <= j) {
      j -= k;
      k /= 2;
    }
    j += k;
  }
}
}  // namespace

// The swaps of the bit-reversal sorting (each entry with the one at its
// bit-reversed index), done in tiles of 8 x 8 so that both sides of the
// swaps stay in the cache; one array at a time for the same reason.
void BitReverseTiled(float* a, int32_t m) {
  constexpr int32_t kTileBits = 3;
  const int32_t mid = m - 2 * kTileBits;
  for (uint32_t y = 0; y < (1u << mid); ++y) {
    const uint32_t ry = ReverseBits(y, mid);
    for (uint32_t x = 0; x < (1u << kTileBits); ++x) {
      const uint32_t rx = ReverseBits(x, kTileBits);
      for (uint32_t z = 0; z < (1u << kTileBits); ++z) {
        const uint32_t rz = ReverseBits(z, kTileBits);
        const uint32_t i = (x << (m - kTileBits)) | (y << kTileBits) | z;
        const uint32_t j = (rz << (m - kTileBits)) | (ry << kTileBits) | rx;
        if (i < j) std::swap(a[i], a[j]);
      }
    }
  }
}

// The butterflies of one stage after another, for the small sizes.
void FftSmallTransform(int32_t n, int32_t m, float* re, float* im, FftTwiddles twiddles) {
  BitReverseSmall(n, re, im);
  for (int32_t l = 1; l <= m; ++l) {
    const int32_t le2 = 1 << (l - 1);
    const double* wr = twiddles.re + (le2 - 1);
    const double* wi = twiddles.im + (le2 - 1);
    for (int32_t base = 0; base < n; base += 2 * le2) {
      for (int32_t b = 0; b < le2; ++b) {
        const int32_t i = base + b;
        const int32_t ip = i + le2;
        const double xr = re[ip];
        const double xi = im[ip];
        const double tr = xr * wr[b] - xi * wi[b];
        const double ti = xr * wi[b] + xi * wr[b];
        const double ar = re[i];
        const double ai = im[i];
        re[ip] = static_cast<float>(ar - tr);
        im[ip] = static_cast<float>(ai - ti);
        re[i] = static_cast<float>(ar + tr);
        im[i] = static_cast<float>(ai + ti);
      }
    }
  }
}

constinit const FftBackend kFftPlainBackend = VectorBackend<4>();

}  // namespace tralindo
