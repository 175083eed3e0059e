/*
 * Checks that AllocateLarge gives writable room for element counts on both sides of the huge-page
 * size threshold, and throws std::bad_alloc when the byte count cannot be formed.
 */
#include "matching/large_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>

namespace matching {
namespace {

TEST(LargeArray, GivesWritableRoomOfEverySizeAndRefusesTheImpossible) {
  // Small sizes come from the ordinary heap, large ones in whole huge pages.
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{4097},
                                  std::size_t{9} << 20, (std::size_t{16} << 20) + 3}) {
    LargeArray<std::int16_t> a = AllocateLarge<std::int16_t>(count);
    ASSERT_NE(a, nullptr) << count;
    for (std::size_t k = 0; k < count; k += 4093) a[k] = static_cast<std::int16_t>(k);
    if (count > 0) a[count - 1] = 7;
    // Stops short of the last element, which was overwritten with 7 above.
    for (std::size_t k = 0; k + 1 < count; k += 4093) {
      EXPECT_EQ(a[k], static_cast<std::int16_t>(k)) << count;
    }
  }
  EXPECT_THROW(AllocateLarge<std::uint32_t>(std::numeric_limits<std::size_t>::max() / 2),
               std::bad_alloc);
  // Passes the element-count check but lies within one huge page of the largest size, so rounding
  // up to whole huge pages would wrap.
  EXPECT_THROW(AllocateLarge<std::uint8_t>(std::numeric_limits<std::size_t>::max() - 5),
               std::bad_alloc);
}

}  // namespace
}  // namespace matching
