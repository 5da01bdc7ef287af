// The transform's butterflies on vectors of W lanes, written once with the
// compiler's generic vectors and built by each instruction-set file
// (pitch/fft_plain.cpp, fft_avx2.cpp, fft_avx512.cpp) with its own flags:
// VectorBackend<W>() gives the FftBackend of that build. The operations are
// the scalar ones lane by lane, each rounded as in scalar code, so every
// build computes the same bits as long as its file is compiled without fused
// multiply-adds.
//
// Everything here has internal linkage: each file that includes it gets its
// own copy, compiled for its own instruction set, and no copy can stand in
// for another's at link time.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "pitch/fft_backend.h"
#include "pitch/fft_twiddles.h"

namespace tralindo {
namespace {

inline uint32_t ReverseBits(uint32_t x, int32_t bits) {
  x = ((x >> 1) & 0x55555555u) | ((x & 0x55555555u) << 1);
  x = ((x >> 2) & 0x33333333u) | ((x & 0x33333333u) << 2);
  x = ((x >> 4) & 0x0F0F0F0Fu) | ((x & 0x0F0F0F0Fu) << 4);
  x = ((x >> 8) & 0x00FF00FFu) | ((x & 0x00FF00FFu) << 8);
  x = (x >> 16) | (x << 16);
  return bits == 0 ? 0 : x >> (32 - bits);
}

// W lanes of floats and of doubles. The operations on them are the scalar
// ones lane by lane, each rounded as in scalar code.
template <int W>
struct Vec {
  typedef float F __attribute__((vector_size(4 * W)));
  typedef double D __attribute__((vector_size(8 * W)));
};

template <int W>
[[gnu::always_inline]] inline typename Vec<W>::F LoadFloats(const float* p) {
  typename Vec<W>::F v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <int W>
[[gnu::always_inline]] inline void StoreFloats(float* p, const typename Vec<W>::F& v) {
  std::memcpy(p, &v, sizeof v);
}

template <int W>
[[gnu::always_inline]] inline typename Vec<W>::D LoadDoubles(const double* p) {
  typename Vec<W>::D v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// value - 0 is value, signed zeros included.
template <int W>
[[gnu::always_inline]] inline typename Vec<W>::D Broadcast(double value) {
  return value - typename Vec<W>::D{};
}

// Written lane by lane, which compilers turn into one conversion.
template <int W>
[[gnu::always_inline]] inline typename Vec<W>::D Widen(const typename Vec<W>::F& v) {
  if constexpr (W == 4) {
    return typename Vec<W>::D{v[0], v[1], v[2], v[3]};
  } else {
    static_assert(W == 8);
    return typename Vec<W>::D{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
  }
}

template <int W>
[[gnu::always_inline]] inline typename Vec<W>::F Narrow(const typename Vec<W>::D& v) {
  return __builtin_convertvector(v, typename Vec<W>::F);
}

// One complex value in each of W lanes, in single precision as it is stored
// between butterflies.
template <int W>
struct Lanes {
  typename Vec<W>::F re, im;
};

// W butterflies at once, one twiddle a lane: lo := lo + w hi and
// hi := lo - w hi. The products of two floats are exact in double; every
// result is rounded once to single precision.
template <int W>
[[gnu::always_inline]] inline void Butterfly(Lanes<W>& lo, Lanes<W>& hi,
                                             const typename Vec<W>::D& wr,
                                             const typename Vec<W>::D& wi) {
  using D = typename Vec<W>::D;
  const D xr = Widen<W>(hi.re);
  const D xi = Widen<W>(hi.im);
  const D tr = xr * wr - xi * wi;
  const D ti = xr * wi + xi * wr;
  const D ar = Widen<W>(lo.re);
  const D ai = Widen<W>(lo.im);
  hi.re = Narrow<W>(ar - tr);
  hi.im = Narrow<W>(ai - ti);
  lo.re = Narrow<W>(ar + tr);
  lo.im = Narrow<W>(ai + ti);
}

// The first three stages of a transform are done on the unsorted input.
// Entry p of the input goes to entry rev(p) of the sorted order, so a
// butterfly of stage l that pairs the sorted entries i and i + 2^(l-1) pairs
// the unsorted entries p and p + n / 2^l, with the twiddle of index
// rev(p / 2^(m-l+1)) over l - 1 bits. For stages 1 to 3 the eight entries
// t + q n / 8 (q = 0..7) form a group that no other entry meets, and each of
// its butterflies has the same twiddle for every t, so W groups run side by
// side. Stage 1 has twiddle 0 (entry 0 of the table); stage 2 twiddles 0 and
// 1 (entries 1 and 2); stage 3, for the pairs q = 01, 23, 45, 67, the
// twiddles rev(0), rev(1), rev(2), rev(3) over two bits: 0, 2, 1, 3
// (entries 3, 5, 4, 6).
template <int W>
struct FirstTwiddles {
  using D = typename Vec<W>::D;
  explicit FirstTwiddles(FftTwiddles table)
      : r{Broadcast<W>(table.re[0]), Broadcast<W>(table.re[1]), Broadcast<W>(table.re[2]),
          Broadcast<W>(table.re[3]), Broadcast<W>(table.re[5]), Broadcast<W>(table.re[4]),
          Broadcast<W>(table.re[6])},
        i{Broadcast<W>(table.im[0]), Broadcast<W>(table.im[1]), Broadcast<W>(table.im[2]),
          Broadcast<W>(table.im[3]), Broadcast<W>(table.im[5]), Broadcast<W>(table.im[4]),
          Broadcast<W>(table.im[6])} {}
  // Stage 1, stage 2 (two), stage 3 (four), in the order of their pairs.
  D r[7], i[7];
};

template <int W>
[[gnu::always_inline]] inline void FirstThreeStages(Lanes<W>* x, const FirstTwiddles<W>& w) {
  Butterfly<W>(x[0], x[4], w.r[0], w.i[0]);
  Butterfly<W>(x[1], x[5], w.r[0], w.i[0]);
  Butterfly<W>(x[2], x[6], w.r[0], w.i[0]);
  Butterfly<W>(x[3], x[7], w.r[0], w.i[0]);
  Butterfly<W>(x[0], x[2], w.r[1], w.i[1]);
  Butterfly<W>(x[1], x[3], w.r[1], w.i[1]);
  Butterfly<W>(x[4], x[6], w.r[2], w.i[2]);
  Butterfly<W>(x[5], x[7], w.r[2], w.i[2]);
  Butterfly<W>(x[0], x[1], w.r[3], w.i[3]);
  Butterfly<W>(x[2], x[3], w.r[4], w.i[4]);
  Butterfly<W>(x[4], x[5], w.r[5], w.i[5]);
  Butterfly<W>(x[6], x[7], w.r[6], w.i[6]);
}

// Stages `first` and first + 1 on sorted data, as one pass: the entries
// base + t + k h (k = 0..3, h = 2^(first-1), base a multiple of 4 h) form a
// group of two butterflies of each stage, and W consecutive t run side by
// side. Stage `first` takes twiddle t for both of its pairs, the next stage
// twiddles t and t + h. The imaginary parts are read from imIn and written
// to imOut, which may be the same array.
template <int W>
[[gnu::always_inline]] inline void TwoSortedStages(int32_t n, int32_t first, float* re,
                                                   const float* imIn, float* imOut,
                                                   FftTwiddles twiddles) {
  const int32_t h = 1 << (first - 1);
  const double* w1r = twiddles.re + (h - 1);
  const double* w1i = twiddles.im + (h - 1);
  const double* w2r = twiddles.re + (2 * h - 1);
  const double* w2i = twiddles.im + (2 * h - 1);
  for (int32_t base = 0; base < n; base += 4 * h) {
    for (int32_t t = 0; t < h; t += W) {
      Lanes<W> x[4];
#pragma GCC unroll 4
      for (int32_t k = 0; k < 4; ++k) {
        x[k].re = LoadFloats<W>(re + base + t + k * h);
        x[k].im = LoadFloats<W>(imIn + base + t + k * h);
      }
      const auto ar = LoadDoubles<W>(w1r + t);
      const auto ai = LoadDoubles<W>(w1i + t);
      Butterfly<W>(x[0], x[1], ar, ai);
      Butterfly<W>(x[2], x[3], ar, ai);
      Butterfly<W>(x[0], x[2], LoadDoubles<W>(w2r + t), LoadDoubles<W>(w2i + t));
      Butterfly<W>(x[1], x[3], LoadDoubles<W>(w2r + t + h), LoadDoubles<W>(w2i + t + h));
#pragma GCC unroll 4
      for (int32_t k = 0; k < 4; ++k) {
        StoreFloats<W>(re + base + t + k * h, x[k].re);
        StoreFloats<W>(imOut + base + t + k * h, x[k].im);
      }
    }
  }
}

// One stage on sorted data, likewise.
template <int W>
[[gnu::always_inline]] inline void OneSortedStage(int32_t n, int32_t l, float* re,
                                                  const float* imIn, float* imOut,
                                                  FftTwiddles twiddles) {
  const int32_t h = 1 << (l - 1);
  const double* wr = twiddles.re + (h - 1);
  const double* wi = twiddles.im + (h - 1);
  for (int32_t base = 0; base < n; base += 2 * h) {
    for (int32_t t = 0; t < h; t += W) {
      Lanes<W> lo{LoadFloats<W>(re + base + t), LoadFloats<W>(imIn + base + t)};
      Lanes<W> hi{LoadFloats<W>(re + base + t + h), LoadFloats<W>(imIn + base + t + h)};
      Butterfly<W>(lo, hi, LoadDoubles<W>(wr + t), LoadDoubles<W>(wi + t));
      StoreFloats<W>(re + base + t, lo.re);
      StoreFloats<W>(imOut + base + t, lo.im);
      StoreFloats<W>(re + base + t + h, hi.re);
      StoreFloats<W>(imOut + base + t + h, hi.im);
    }
  }
}

// Stages 4 to m (at least 5) on sorted data; their h = 2^(l-1) is at least
// 8 >= W. The imaginary parts are worked on in `work` and the last pass
// writes them to im.
template <int W>
[[gnu::always_inline]] inline void LaterStages(int32_t n, int32_t m, float* re, float* work,
                                               float* im, FftTwiddles twiddles) {
  int32_t l = 4;
  for (; l + 1 <= m; l += 2) {
    TwoSortedStages<W>(n, l, re, work, l + 1 == m ? im : work, twiddles);
  }
  if (l == m) OneSortedStage<W>(n, l, re, work, im, twiddles);
}

// The whole transform in place: the first three stages on the unsorted
// input, W consecutive t at a time, then the bit-reversal sorting and the
// other stages.
template <int W>
[[gnu::always_inline]] inline void TransformInPlace(int32_t n, int32_t m, float* re, float* im,
                                                    FftTwiddles twiddles) {
  const FirstTwiddles<W> first(twiddles);
  const int32_t eighth = n / 8;
  for (int32_t t = 0; t < eighth; t += W) {
    Lanes<W> x[8];
#pragma GCC unroll 8
    for (int32_t q = 0; q < 8; ++q) {
      x[q].re = LoadFloats<W>(re + t + q * eighth);
      x[q].im = LoadFloats<W>(im + t + q * eighth);
    }
    FirstThreeStages<W>(x, first);
#pragma GCC unroll 8
    for (int32_t q = 0; q < 8; ++q) {
      StoreFloats<W>(re + t + q * eighth, x[q].re);
      StoreFloats<W>(im + t + q * eighth, x[q].im);
    }
  }
  BitReverseTiled(re, m);
  BitReverseTiled(im, m);
  LaterStages<W>(n, m, re, im, im, twiddles);
}

// Transposes four rows of four lanes in place.
[[gnu::always_inline]] inline void Transpose4(Vec<4>::F& a, Vec<4>::F& b, Vec<4>::F& c,
                                              Vec<4>::F& d) {
  const Vec<4>::F ab0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
  const Vec<4>::F ab1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
  const Vec<4>::F cd0 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
  const Vec<4>::F cd1 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
  a = __builtin_shufflevector(ab0, cd0, 0, 1, 4, 5);
  b = __builtin_shufflevector(ab0, cd0, 2, 3, 6, 7);
  c = __builtin_shufflevector(ab1, cd1, 0, 1, 4, 5);
  d = __builtin_shufflevector(ab1, cd1, 2, 3, 6, 7);
}

// Transposes eight rows of eight lanes in place.
[[gnu::always_inline]] inline void Transpose8(Vec<8>::F* r) {
  using F = Vec<8>::F;
  F t[8], u[8];
#pragma GCC unroll 8
  for (int i = 0; i < 8; i += 2) {
    t[i] = __builtin_shufflevector(r[i], r[i + 1], 0, 8, 1, 9, 4, 12, 5, 13);
    t[i + 1] = __builtin_shufflevector(r[i], r[i + 1], 2, 10, 3, 11, 6, 14, 7, 15);
  }
#pragma GCC unroll 8
  for (int i = 0; i < 8; i += 4) {
    u[i] = __builtin_shufflevector(t[i], t[i + 2], 0, 1, 8, 9, 4, 5, 12, 13);
    u[i + 1] = __builtin_shufflevector(t[i], t[i + 2], 2, 3, 10, 11, 6, 7, 14, 15);
    u[i + 2] = __builtin_shufflevector(t[i + 1], t[i + 3], 0, 1, 8, 9, 4, 5, 12, 13);
    u[i + 3] = __builtin_shufflevector(t[i + 1], t[i + 3], 2, 3, 10, 11, 6, 7, 14, 15);
  }
#pragma GCC unroll 8
  for (int i = 0; i < 4; ++i) {
    r[i] = __builtin_shufflevector(u[i], u[i + 4], 0, 1, 2, 3, 8, 9, 10, 11);
    r[i + 4] = __builtin_shufflevector(u[i], u[i + 4], 4, 5, 6, 7, 12, 13, 14, 15);
  }
}

// Transposes the eight entries of W groups (x[q] holds entry q of each
// group, one group a lane) into W vectors of eight, out[e] holding the group
// of lane e with its entries in sorted order, q = 0, 4, 2, 6, 1, 5, 3, 7
// (rev(q) over three bits).
template <int W>
[[gnu::always_inline]] inline void SortGroups(const typename Vec<W>::F* x, Vec<4>::F* low,
                                              Vec<4>::F* high) {
  constexpr int32_t kSortedOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  if constexpr (W == 8) {
    Vec<8>::F r[8];
#pragma GCC unroll 8
    for (int32_t j = 0; j < 8; ++j) r[j] = x[kSortedOrder[j]];
    Transpose8(r);
#pragma GCC unroll 8
    for (int32_t e = 0; e < 8; ++e) {
      low[e] = __builtin_shufflevector(r[e], r[e], 0, 1, 2, 3);
      high[e] = __builtin_shufflevector(r[e], r[e], 4, 5, 6, 7);
    }
  } else {
    static_assert(W == 4);
    Vec<4>::F r[8];
#pragma GCC unroll 8
    for (int32_t j = 0; j < 8; ++j) r[j] = x[kSortedOrder[j]];
    Transpose4(r[0], r[1], r[2], r[3]);
    Transpose4(r[4], r[5], r[6], r[7]);
#pragma GCC unroll 4
    for (int32_t e = 0; e < 4; ++e) {
      low[e] = r[e];
      high[e] = r[e + 4];
    }
  }
}

// The transform of a real input, in one pass for the first three stages and
// the bit-reversal sorting. An input index p is split, from the top, into
// q (3 bits), a (1 bit), b and c (log2 W bits); its sorted index is
// rev(c) rev(b) rev(a) rev(q), each reversed over its own width. One tile
// takes the 16 W entries of one b: W consecutive c side by side, for both a
// and all q. After the first three stages, lane c of the tile fills the 16
// consecutive sorted entries from rev(c) rev(b) 0 0 on, one cache line, so
// the sorting writes whole lines. The imaginary parts are worked on in
// `work` (n floats), placed so that its entries do not share their cache
// sets with those of re; the last pass writes them to im.
template <int W>
[[gnu::always_inline]] inline void TransformReal(int32_t n, int32_t m, const float* in, float* re,
                                                 float* work, float* im, FftTwiddles twiddles) {
  constexpr int32_t kLaneBits = W == 8 ? 3 : 2;
  const int32_t tileBits = m - 3 - 1 - kLaneBits;
  const FirstTwiddles<W> first(twiddles);
  const int32_t eighth = n / 8;
  for (uint32_t b = 0; b < (1u << tileBits); ++b) {
    const uint32_t rb = ReverseBits(b, tileBits);
#pragma GCC unroll 2
    for (uint32_t a = 0; a < 2; ++a) {
      const float* source = in + (a << (tileBits + kLaneBits)) + (b << kLaneBits);
      Lanes<W> x[8];
#pragma GCC unroll 8
      for (int32_t q = 0; q < 8; ++q) {
        x[q].re = LoadFloats<W>(source + q * eighth);
        x[q].im = typename Vec<W>::F{};
      }
      FirstThreeStages<W>(x, first);
      typename Vec<W>::F yr[8], yi[8];
#pragma GCC unroll 8
      for (int32_t q = 0; q < 8; ++q) {
        yr[q] = x[q].re;
        yi[q] = x[q].im;
      }
      Vec<4>::F lowRe[W], highRe[W], lowIm[W], highIm[W];
      SortGroups<W>(yr, lowRe, highRe);
      SortGroups<W>(yi, lowIm, highIm);
#pragma GCC unroll 8
      for (uint32_t c = 0; c < W; ++c) {
        const uint32_t at = (ReverseBits(c, kLaneBits) << (m - kLaneBits)) | (rb << 4) | (a << 3);
        StoreFloats<4>(re + at, lowRe[c]);
        StoreFloats<4>(re + at + 4, highRe[c]);
        StoreFloats<4>(work + at, lowIm[c]);
        StoreFloats<4>(work + at + 4, highIm[c]);
      }
    }
  }
  LaterStages<W>(n, m, re, work, im, twiddles);
}

// The magnitudes sqrt(im^2 + re^2) of `count` bins, in double precision and
// stored as floats. The square roots of these sums never fail, so they need
// not report to errno (the files that build them are compiled without it)
// and run side by side.
[[gnu::always_inline]] inline void Magnitudes(int32_t count, const float* re, const float* im,
                                              float* magnitude) {
  for (int32_t i = 0; i < count; ++i) {
    const double r = re[i];
    const double q = im[i];
    magnitude[i] = static_cast<float>(std::sqrt(q * q + r * r));
  }
}

// The entry points of a build with W lanes a vector.
template <int W>
void InPlaceOnVectors(int32_t n, int32_t m, float* re, float* im, FftTwiddles twiddles) {
  TransformInPlace<W>(n, m, re, im, twiddles);
}

template <int W>
void RealOnVectors(int32_t n, int32_t m, const float* in, float* re, float* work, float* im,
                   FftTwiddles twiddles) {
  TransformReal<W>(n, m, in, re, work, im, twiddles);
}

inline void MagnitudesOfBins(int32_t count, const float* re, const float* im, float* magnitude) {
  Magnitudes(count, re, im, magnitude);
}

template <int W>
constexpr FftBackend VectorBackend() {
  return {&InPlaceOnVectors<W>, &RealOnVectors<W>, &MagnitudesOfBins};
}

}  // namespace
}  // namespace tralindo
