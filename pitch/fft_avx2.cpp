// The transform's butterflies for processors with AVX2: four lanes a vector,
// one register a vector of four doubles. The file is compiled with -mavx2,
// and the dispatcher calls it only where the processor has AVX2.
#include "pitch/fft_backend.h"
#include "pitch/fft_vector_kernels.h"

#if !defined(__AVX2__)
#error "pitch/fft_avx2.cpp is to be compiled with -mavx2"
#endif

namespace tralindo {

constinit const FftBackend kFftAvx2Backend = VectorBackend<4>();

}  // namespace tralindo
