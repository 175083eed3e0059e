// The dense search's loops built for machines with AVX2.
#include <algorithm>
#include <cstdint>

#include "matching/dense_kernel.h"

namespace matching::dense_avx2 {
#include "matching/dense_kernel_body.h"
}  // namespace matching::dense_avx2

namespace matching {

void PixelCostRowAvx2(const DenseRows& rows, std::uint16_t* out) {
  dense_avx2::PixelCostRowBody(rows, out);
}
void UpdateColumnSumsAvx2(std::uint32_t* sums, const std::uint16_t* add, const std::uint16_t* take,
                          std::int64_t n) {
  dense_avx2::UpdateColumnSumsBody(sums, add, take, n);
}
void AddAndTakeAvx2(std::uint32_t* out, const std::uint32_t* a, const std::uint32_t* b,
                    const std::uint32_t* c, std::int64_t n) {
  dense_avx2::AddAndTakeBody(out, a, b, c, n);
}

std::uint32_t LowestCostAvx2(const std::uint32_t* costs, std::int64_t lo, std::int64_t hi) {
  return dense_avx2::LowestCostBody(costs, lo, hi);
}
void LowerHeldAvx2(const std::uint32_t* costs, std::int64_t lo, std::int64_t hi,
                   std::uint32_t* held, std::int32_t* held_k) {
  dense_avx2::LowerHeldBody(costs, lo, hi, held, held_k);
}

}  // namespace matching
