// The twiddle factors of the transform, made once per size and read by every
// build of the butterflies.
#pragma once

#include <cstdint>

namespace tralindo {

// The twiddle factors of every stage of a transform of 2^m points, as the
// single-precision recurrence of each stage gives them: stage l
// (le2 = 2^(l-1)) holds its le2 factors at entries le2 - 1 .. 2 le2 - 2,
// widened to double (exactly) so that the butterflies read them without a
// conversion.
struct FftTwiddles {
  const double* re;
  const double* im;
};

// The table of a transform of 2^m points (m at most 30), made at the first
// call for that m and kept for the rest of the run; several threads may ask
// at once.
FftTwiddles TwiddlesOfSize(int32_t m);

}  // namespace tralindo
