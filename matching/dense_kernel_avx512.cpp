// The dense search's loops built for machines with AVX-512.
#include <algorithm>
#include <cstdint>

#include "matching/dense_kernel.h"

namespace matching::dense_avx512 {
#include "matching/dense_kernel_body.h"
}  // namespace matching::dense_avx512

namespace matching {

void PixelCostRowAvx512(const DenseRows& rows, std::uint16_t* out) {
  dense_avx512::PixelCostRowBody(rows, out);
}
void UpdateColumnSumsAvx512(std::uint32_t* sums, const std::uint16_t* add,
                            const std::uint16_t* take, std::int64_t n) {
  dense_avx512::UpdateColumnSumsBody(sums, add, take, n);
}
void AddAndTakeAvx512(std::uint32_t* out, const std::uint32_t* a, const std::uint32_t* b,
                      const std::uint32_t* c, std::int64_t n) {
  dense_avx512::AddAndTakeBody(out, a, b, c, n);
}

std::uint32_t LowestCostAvx512(const std::uint32_t* costs, std::int64_t lo, std::int64_t hi) {
  return dense_avx512::LowestCostBody(costs, lo, hi);
}
void LowerHeldAvx512(const std::uint32_t* costs, std::int64_t lo, std::int64_t hi,
                     std::uint32_t* held, std::int32_t* held_k) {
  dense_avx512::LowerHeldBody(costs, lo, hi, held, held_k);
}

}  // namespace matching
