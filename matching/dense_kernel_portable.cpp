// The dense search's loops built for every machine.
#include <algorithm>
#include <cstdint>

#include "matching/dense_kernel.h"

namespace matching::dense_portable {
#include "matching/dense_kernel_body.h"
}  // namespace matching::dense_portable

SDM_DENSE_ENTRY_POINTS(Portable, dense_portable)
