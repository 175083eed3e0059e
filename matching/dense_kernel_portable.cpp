// The dense search's loops built for every machine.
#include <algorithm>
#include <cstdint>

#include "matching/dense_kernel.h"

namespace matching::dense_portable {
#include "matching/dense_kernel_body.h"
}  // namespace matching::dense_portable

namespace matching {

void PixelCostRowPortable(const DenseRows& rows, std::uint16_t* out) {
  dense_portable::PixelCostRowBody(rows, out);
}
void UpdateColumnSumsPortable(std::uint32_t* sums, const std::uint16_t* add,
                              const std::uint16_t* take, std::int64_t n) {
  dense_portable::UpdateColumnSumsBody(sums, add, take, n);
}
void AddAndTakePortable(std::uint32_t* out, const std::uint32_t* a, const std::uint32_t* b,
                        const std::uint32_t* c, std::int64_t n) {
  dense_portable::AddAndTakeBody(out, a, b, c, n);
}

std::uint32_t LowestCostPortable(const std::uint32_t* costs, std::int64_t lo, std::int64_t hi) {
  return dense_portable::LowestCostBody(costs, lo, hi);
}
void LowerHeldPortable(const std::uint32_t* costs, std::int64_t lo, std::int64_t hi,
                       std::uint32_t* held, std::int32_t* held_k) {
  dense_portable::LowerHeldBody(costs, lo, hi, held, held_k);
}

}  // namespace matching
