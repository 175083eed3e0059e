/*
 * Routes MoveColumns and SweepRow to the build for the unit CurrentVectorUnit reports. Any other
 * unit gets the portable build, and so does every call when the x86 kernels are not compiled in.
 */
#include "matching/dense_kernel.h"

#include "matching/fast_matching.h"

namespace matching {

// Declares each unit's two entry points, which SDM_DENSE_ENTRY_POINTS defines in that unit's own
// file.
#define SDM_DENSE_UNIT(Name)                      \
  void MoveColumns##Name(const ColumnMove& move); \
  void SweepRow##Name(const RowSweep& sweep);
SDM_DENSE_UNIT(Portable)
#if defined(SDM_X86_KERNELS)
SDM_DENSE_UNIT(Avx2)
SDM_DENSE_UNIT(Avx512)
#endif
#undef SDM_DENSE_UNIT

// The same call on the vector unit in use.
#if defined(SDM_X86_KERNELS)
#define SDM_DENSE_DISPATCH(function, ...)     \
  switch (CurrentVectorUnit()) {              \
    case VectorUnit::kAvx512:                 \
      return function##Avx512(__VA_ARGS__);   \
    case VectorUnit::kAvx2:                   \
      return function##Avx2(__VA_ARGS__);     \
    default:                                  \
      return function##Portable(__VA_ARGS__); \
  }
#else
#define SDM_DENSE_DISPATCH(function, ...) return function##Portable(__VA_ARGS__);
#endif

void MoveColumns(const ColumnMove& move) { SDM_DENSE_DISPATCH(MoveColumns, move) }

void SweepRow(const RowSweep& sweep) { SDM_DENSE_DISPATCH(SweepRow, sweep) }

#undef SDM_DENSE_DISPATCH

}  // namespace matching
