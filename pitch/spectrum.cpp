#include "pitch/spectrum.h"

#include <cmath>
#include <utility>

#include "pitch/detection_state.h"

// Products and sums are rounded one operation at a time: a fused multiply-add
// would round the twiddle update differently and move the spectrum.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace tralindo {
namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr float kThreshold = 100000.0f;

// Twiddle factors are taken from the recurrence a block at a time, so the
// butterflies of consecutive twiddles can run side by side over contiguous
// elements. The order of the butterflies within a stage does not matter: each
// touches its own pair of elements once. Stages with few groups take wider
// blocks, so their widely spaced groups are read a whole cache line at once.
constexpr int32_t kLanes = 16;
constexpr int32_t kWideLanes = 64;

inline uint32_t ReverseBits(uint32_t x, int32_t bits) {
  x = ((x >> 1) & 0x55555555u) | ((x & 0x55555555u) << 1);
  x = ((x >> 2) & 0x33333333u) | ((x & 0x33333333u) << 2);
  x = ((x >> 4) & 0x0F0F0F0Fu) | ((x & 0x0F0F0F0Fu) << 4);
  x = ((x >> 8) & 0x00FF00FFu) | ((x & 0x00FF00FFu) << 8);
  x = (x >> 16) | (x << 16);
  return bits == 0 ? 0 : x >> (32 - bits);
}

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

// One butterfly on the pair (i, i + le2) with the twiddle (wr, wi). The
// products of two floats are exact in double; every stored value is rounded
// once to single precision.
inline void Butterfly(float* re, float* im, int32_t i, int32_t ip, double wr, double wi) {
  const double xr = re[ip];
  const double xi = im[ip];
  const double tr = xr * wr - xi * wi;
  const double ti = xr * wi + xi * wr;
  const double ar = re[i];
  const double ai = im[i];
  re[ip] = static_cast<float>(ar - tr);
  im[ip] = static_cast<float>(ai - ti);
  re[i] = static_cast<float>(ar + tr);
  im[i] = static_cast<float>(ai + ti);
}
}  // namespace

int32_t Fft(int32_t n, float* re, float* im) {
  const int32_t nm1 = n - 1;
  const int32_t nd2 = n / 2;
  const int32_t m = static_cast<int32_t>(std::log(static_cast<double>(n)) / std::log(2.0));

  // Bit-reversal sorting.
  if (m >= 6) {
    BitReverseTiled(re, m);
    BitReverseTiled(im, m);
  } else {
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

  for (int32_t l = 1; l <= m; ++l) {
    const int32_t le = static_cast<int32_t>(std::pow(2.0, static_cast<double>(l)));
    const int32_t le2 = le / 2;
    // The step angle of 180 / le2 degrees; the minus sign makes it a forward
    // transform. The twiddle factor is carried in single precision.
    const double stepRadians = (180.0 / static_cast<double>(le2)) * (kPi / 180.0);
    const float sr = static_cast<float>(std::cos(stepRadians));
    const double si = -std::sin(stepRadians);
    float ur = 1.0f;
    float ui = 0.0f;

    int32_t lanes = le2 < kLanes ? le2 : kLanes;
    if (le2 >= kWideLanes && n / le <= 32) lanes = kWideLanes;
    for (int32_t jj0 = 0; jj0 < le2; jj0 += lanes) {
      double wr[kWideLanes];
      double wi[kWideLanes];
      for (int32_t b = 0; b < lanes; ++b) {
        wr[b] = ur;
        wi[b] = ui;
        const double oldR = ur;
        const double oldI = ui;
        ur = static_cast<float>(oldR * static_cast<double>(sr) - oldI * si);
        ui = static_cast<float>(oldR * si + oldI * static_cast<double>(sr));
      }
      for (int32_t base = jj0; base <= nm1; base += le) {
        // Fixed block widths let the compiler run the butterflies side by side.
        if (lanes == kLanes) {
          for (int32_t b = 0; b < kLanes; ++b)
            Butterfly(re, im, base + b, base + b + le2, wr[b], wi[b]);
        } else if (lanes == kWideLanes) {
          for (int32_t b = 0; b < kWideLanes; ++b)
            Butterfly(re, im, base + b, base + b + le2, wr[b], wi[b]);
        } else {
          for (int32_t b = 0; b < lanes; ++b)
            Butterfly(re, im, base + b, base + b + le2, wr[b], wi[b]);
        }
      }
    }
  }
  return 0;
}

int32_t AnalyseSpectrum(DetectionState& detection) {
  constexpr int32_t n = DetectionState::FftSize;
  float* re = detection.FftRe.data();
  float* im = detection.FftIm.data();
  const float* window = detection.SampleWindow.data();
  for (int32_t i = 0; i < n; ++i) {
    re[i] = window[i];
    im[i] = 0.0f;
  }

  float* history = detection.FrequencyHistory.data();
  for (int32_t i = 0; i < 100; ++i) history[i] = history[i + 1];
  history[100] = 0.0f;

  Fft(n, re, im);

  float* magnitude = detection.Magnitude.data();
  for (int32_t i = 0; i <= n / 2; ++i) {
    const double r = re[i];
    const double q = im[i];
    magnitude[i] = static_cast<float>(std::sqrt(q * q + r * r));
  }

  detection.PeakMagnitude = 0.0f;
  detection.PeakBin = 0;
  for (int32_t i = 1; i <= n / 2 - 1; ++i) {
    if (magnitude[i] > detection.PeakMagnitude) {
      detection.PeakMagnitude = magnitude[i];
      detection.PeakBin = i;
    }
  }

  if (detection.PeakMagnitude > kThreshold) {
    constexpr double kHertzPerBin = 44100.0 / 32768.0;
    detection.DetectedFrequency = static_cast<float>(kHertzPerBin * detection.PeakBin);
    history[100] = static_cast<float>(static_cast<int32_t>(detection.DetectedFrequency));
  }
  return 0;
}
}  // namespace tralindo
