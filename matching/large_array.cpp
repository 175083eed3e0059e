#include "matching/large_array.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace matching {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this much the rounding up to whole huge pages would waste too much.
constexpr std::size_t kSmallest = 4 * kHugePage;

}  // namespace

void FreeLarge::operator()(void* p) const noexcept { std::free(p); }

void* AllocateLargeBytes(std::size_t count) {
  if (count < kSmallest) {
    void* p = std::malloc(count == 0 ? 1 : count);
    if (!p) throw std::bad_alloc();
    return p;
  }
  if (count > static_cast<std::size_t>(-1) - kHugePage) throw std::bad_alloc();
  const std::size_t rounded = (count + kHugePage - 1) / kHugePage * kHugePage;
  void* p = std::aligned_alloc(kHugePage, rounded);
  if (!p) throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
  // Only advice: where the system keeps to small pages the room works the same.
  madvise(p, rounded, MADV_HUGEPAGE);
#endif
  return p;
}

}  // namespace matching
