#include "matching/score_kernel.h"

#include <bit>
#include <limits>

namespace matching {

double LargestSumWithin(double bound, double count) {
  // Non-negative doubles are ordered like their bit patterns, so a bisection
  // over the patterns finds the exact edge. A window around the estimate
  // usually brackets it, which keeps the bisection to a few steps.
  const auto within = [&](std::uint64_t bits) {
    return ScoreOf(std::bit_cast<double>(bits), count) <= bound;
  };
  std::uint64_t lo = 0;  // within: a score of 0 never exceeds a bound
  std::uint64_t hi = std::bit_cast<std::uint64_t>(std::numeric_limits<double>::infinity());
  const double estimate = bound / 100 * 442 * count;
  if (estimate >= 0 && estimate < std::numeric_limits<double>::infinity()) {
    constexpr std::uint64_t kWindow = 64;
    const std::uint64_t guess = std::bit_cast<std::uint64_t>(estimate);
    const std::uint64_t near_lo = guess > kWindow ? guess - kWindow : 0;
    const std::uint64_t near_hi = guess + kWindow;
    if (near_hi < hi && within(near_lo) && !within(near_hi)) {
      lo = near_lo;
      hi = near_hi;
    }
  }
  while (hi - lo > 1) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    (within(mid) ? lo : hi) = mid;
  }
  return std::bit_cast<double>(lo);
}

}  // namespace matching
