/*
 * Builds the twiddle factors of every stage once per transform size, using a single-precision
 * rotation recurrence, so the factors carry the recurrence's rounding rather than exact cosines
 * and sines. TwiddlesOfSize makes each table under std::call_once and returns pointers into
 * storage that is kept for the whole run.
 */
#include "pitch/fft_twiddles.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <mutex>
#include <vector>

namespace tralindo {
namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kMaxStages = 30;

struct TwiddleTable {
  std::vector<double> re, im;
};

TwiddleTable MakeTwiddleTable(int32_t m) {
  TwiddleTable table;
  // Stage l holds 2^(l-1) factors, so m stages need 2^m - 1 entries; for m = 3 that is 1 + 2 + 4 =
  // 7.
  const size_t count = (size_t{1} << m) - 1;
  table.re.resize(count);
  table.im.resize(count);
  for (int32_t l = 1; l <= m; ++l) {
    const int32_t le = static_cast<int32_t>(std::pow(2.0, static_cast<double>(l)));
    const int32_t le2 = le / 2;
    // The step angle of 180 / le2 degrees; the minus sign makes it a forward
    // transform. The twiddle factor is carried in single precision, each
    // update computed from the old pair.
    const double stepRadians = (180.0 / static_cast<double>(le2)) * (kPi / 180.0);
    const float sr = static_cast<float>(std::cos(stepRadians));
    const double si = -std::sin(stepRadians);
    float ur = 1.0f;
    float ui = 0.0f;
    double* re = table.re.data() + (le2 - 1);
    double* im = table.im.data() + (le2 - 1);
    for (int32_t jj = 0; jj < le2; ++jj) {
      re[jj] = ur;
      im[jj] = ui;
      const double oldR = ur;
      const double oldI = ui;
      ur = static_cast<float>(oldR * static_cast<double>(sr) - oldI * si);
      ui = static_cast<float>(oldR * si + oldI * static_cast<double>(sr));
    }
  }
  return table;
}
}  // namespace

FftTwiddles TwiddlesOfSize(int32_t m) {
  // Each m has its own flag, so only callers asking for the same size wait on each other; m must
  // lie in 0..30.
  static std::array<std::once_flag, kMaxStages + 1> made;
  static std::array<TwiddleTable, kMaxStages + 1> tables;
  const size_t index = static_cast<size_t>(m);
  std::call_once(made[index], [m, index] { tables[index] = MakeTwiddleTable(m); });
  return {tables[index].re.data(), tables[index].im.data()};
}

}  // namespace tralindo
