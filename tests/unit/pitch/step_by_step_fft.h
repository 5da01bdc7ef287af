// The transform written out step by step, one butterfly at a time in the
// loop order of the textbook form, with the twiddle factor carried by the
// single-precision recurrence inside each stage. The program's transform
// groups its butterflies differently for speed and must give the same bits.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>

namespace tralindo::testing {

inline void StepByStepFft(int32_t n, float* re, float* im) {
  const int32_t nm1 = n - 1;
  const int32_t nd2 = n / 2;
  const int32_t m = static_cast<int32_t>(std::log(static_cast<double>(n)) / std::log(2.0));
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
  for (int32_t l = 1; l <= m; ++l) {
    const int32_t le = static_cast<int32_t>(std::pow(2.0, l));
    const int32_t le2 = le / 2;
    float ur = 1.0f;
    float ui = 0.0f;
    const double degrees = 180.0 / le2;
    const float sr = static_cast<float>(std::cos(degrees * (3.14159265358979323846 / 180.0)));
    const double si = -std::sin(degrees * (3.14159265358979323846 / 180.0));
    for (int32_t jj = 1; jj <= le2; ++jj) {
      for (int32_t i = jj - 1; i <= nm1; i += le) {
        const int32_t ip = i + le2;
        const double tr = static_cast<double>(re[ip]) * ur - static_cast<double>(im[ip]) * ui;
        const double ti = static_cast<double>(re[ip]) * ui + static_cast<double>(im[ip]) * ur;
        re[ip] = static_cast<float>(re[i] - tr);
        im[ip] = static_cast<float>(im[i] - ti);
        re[i] = static_cast<float>(re[i] + tr);
        im[i] = static_cast<float>(im[i] + ti);
      }
      const double oldR = ur;
      ur = static_cast<float>(oldR * sr - static_cast<double>(ui) * si);
      ui = static_cast<float>(oldR * si + static_cast<double>(ui) * sr);
    }
  }
}

}  // namespace tralindo::testing
