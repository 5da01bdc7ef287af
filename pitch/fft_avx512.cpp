// The transform's butterflies for processors with AVX-512: eight lanes a
// vector, one register a vector of eight doubles. The file is compiled with
// -mavx512f, and the dispatcher calls it only where the processor has
// AVX-512F.
#include "pitch/fft_backend.h"
#include "pitch/fft_vector_kernels.h"

#if !defined(__AVX512F__)
#error "pitch/fft_avx512.cpp is to be compiled with -mavx512f"
#endif

namespace tralindo {

constinit const FftBackend kFftAvx512Backend = VectorBackend<8>();

}  // namespace tralindo
