#include "matching/dense_kernel.h"

#include "matching/fast_matching.h"

namespace matching {

#define SDM_DENSE_UNIT(Name)                                                                    \
  void PixelCostRow##Name(const DenseRows& rows, std::uint16_t* out);                           \
  void UpdateColumnSums##Name(std::uint32_t* sums, const std::uint16_t* add,                    \
                              const std::uint16_t* take, std::int64_t n);                       \
  void AddAndTake##Name(std::uint32_t* out, const std::uint32_t* a, const std::uint32_t* b,     \
                        const std::uint32_t* c, std::int64_t n);                                \
  std::uint32_t LowestCost##Name(const std::uint32_t* costs, std::int64_t lo, std::int64_t hi); \
  void LowerHeld##Name(const std::uint32_t* costs, std::int64_t lo, std::int64_t hi,            \
                       std::uint32_t* held, std::int32_t* held_k);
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

void PixelCostRow(const DenseRows& rows, std::uint16_t* out) {
  SDM_DENSE_DISPATCH(PixelCostRow, rows, out)
}

void UpdateColumnSums(std::uint32_t* sums, const std::uint16_t* add, const std::uint16_t* take,
                      std::int64_t n) {
  SDM_DENSE_DISPATCH(UpdateColumnSums, sums, add, take, n)
}

void AddAndTake(std::uint32_t* out, const std::uint32_t* a, const std::uint32_t* b,
                const std::uint32_t* c,
                std::int64_t n){SDM_DENSE_DISPATCH(AddAndTake, out, a, b, c, n)}

std::uint32_t LowestCost(const std::uint32_t* costs, std::int64_t lo, std::int64_t hi) {
  SDM_DENSE_DISPATCH(LowestCost, costs, lo, hi)
}

void LowerHeld(const std::uint32_t* costs, std::int64_t lo, std::int64_t hi, std::uint32_t* held,
               std::int32_t* held_k) {
  SDM_DENSE_DISPATCH(LowerHeld, costs, lo, hi, held, held_k)
}

#undef SDM_DENSE_DISPATCH

}  // namespace matching
