// The dense search's loops built for machines with AVX2.
#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#include "matching/dense_kernel.h"

namespace matching::dense_avx2 {
#include "matching/dense_kernel_body.h"
}  // namespace matching::dense_avx2

SDM_DENSE_ENTRY_POINTS(Avx2, dense_avx2)
