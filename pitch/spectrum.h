// Spectrum analysis of the sample window and the frequency history.
#pragma once

#include <cstdint>

#include "pitch/fft.h"

namespace tralindo {
struct DetectionState;

int32_t AnalyseSpectrum(DetectionState& detection);
}  // namespace tralindo
