// The dense search's loops built for machines with AVX-512.
#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#include "matching/dense_kernel.h"

namespace matching::dense_avx512 {
#include "matching/dense_kernel_body.h"
}  // namespace matching::dense_avx512

SDM_DENSE_ENTRY_POINTS(Avx512, dense_avx512)
