#include "matching/score_kernel.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace matching {
namespace {

using Bits = std::uint64_t;

constexpr double kLargest = std::numeric_limits<double>::max();
constexpr Bits kLargestBits = std::bit_cast<Bits>(kLargest);
constexpr Bits kInfinityBits = std::bit_cast<Bits>(std::numeric_limits<double>::infinity());

// Roughly the point halfway between y >= 0 and the next double up (where
// rounding turns from y to its neighbour), combined with `c` by `op` (that
// is, y's threshold mapped back through the inverse of op). Tiny values are
// scaled up by a power of two first, so that nothing here works on subnormal
// numbers; an estimate needs no more.
template <class Op>
double ThresholdThrough(double y, double c, Op op) {
  constexpr double kUp = 0x1p550, kDown = 0x1p-550;
  const double next = std::bit_cast<double>(std::bit_cast<Bits>(y) + 1);
  if (y >= 0x1p-900) return op(y + (next - y) / 2, c);
  const double low = y * kUp * kUp;
  const double mid = low + (next * kUp * kUp - low) / 2;
  return op(mid, c) * kDown * kDown;
}

// The largest x in [0, the double of bit pattern `top`] with op(x) <= y, for
// an op that never decreases and with op(0) <= y. From an estimate, a gallop over the bit patterns
// of non-negative doubles (ordered as the doubles are) brackets the edge and a bisection finds it;
// with an estimate within a few units in the last place, that is a few steps.
template <class Op>
double LargestWithin(double y, double estimate, Bits top, Op op) {
  const auto within = [&](Bits bits) { return op(std::bit_cast<double>(bits)) <= y; };
  Bits guess = 0;  // a NaN estimate starts from 0
  if (estimate > 0) guess = std::min(std::bit_cast<Bits>(estimate), top);
  Bits lo = 0;        // within
  Bits hi = top + 1;  // not within, or past the top
  if (within(guess)) {
    lo = guess;
    for (Bits step = 1; hi - lo > 1; step *= 2) {
      if (top - lo < step) break;
      if (!within(lo + step)) {
        hi = lo + step;
        break;
      }
      lo += step;
    }
  } else {
    hi = guess;
    for (Bits step = 1; hi - lo > 1; step *= 2) {
      if (hi < step) break;
      if (within(hi - step)) {
        lo = hi - step;
        break;
      }
      hi -= step;
    }
  }
  while (hi - lo > 1) {
    const Bits mid = lo + (hi - lo) / 2;
    (within(mid) ? lo : hi) = mid;
  }
  return std::bit_cast<double>(lo);
}

double LargestSumByStages(double bound, double count) {
  const auto times = [](double x, double c) { return x * c; };
  const auto over = [](double x, double c) { return x / c; };
  // The score is ((sum / count) / 442) * 100, each step rounded and none
  // decreasing, so the largest sum within the bound is found from the end:
  // the largest value before "* 100" within the bound, the largest value
  // before "/ 442" within that, and the largest finite sum within that. The
  // values in between may be infinite.
  const double scaled = LargestWithin(bound, ThresholdThrough(bound, 100, over), kInfinityBits,
                                      [](double x) { return x * 100; });
  const double mean = LargestWithin(scaled, ThresholdThrough(scaled, 442, times), kInfinityBits,
                                    [](double x) { return x / 442; });
  return LargestWithin(mean, ThresholdThrough(mean, count, times), kLargestBits,
                       [count](double x) { return x / count; });
}

double LargestSumScoringZero(double count) {
  thread_local double last_count = std::numeric_limits<double>::quiet_NaN(), last = 0;
  if (count != last_count) {
    last = LargestSumByStages(0, count);
    last_count = count;
  }
  return last;
}

// The edge found by bisecting over all non-negative doubles, for counts the
// stages do not cover (none that a block can have). A window around the
// estimate usually brackets the edge, which keeps the bisection short.
double LargestSumByBisection(double bound, double count) {
  const auto within = [&](Bits bits) {
    return ScoreOf(std::bit_cast<double>(bits), count) <= bound;
  };
  Bits lo = 0;  // within: a score of 0 never exceeds a bound
  Bits hi = std::bit_cast<Bits>(std::numeric_limits<double>::infinity());
  const double estimate = bound / 100 * 442 * count;
  if (estimate >= 0 && estimate < std::numeric_limits<double>::infinity()) {
    constexpr Bits kWindow = 64;
    const Bits guess = std::bit_cast<Bits>(estimate);
    const Bits near_lo = guess > kWindow ? guess - kWindow : 0;
    const Bits near_hi = guess + kWindow;
    if (near_hi < hi && within(near_lo) && !within(near_hi)) {
      lo = near_lo;
      hi = near_hi;
    }
  }
  while (hi - lo > 1) {
    const Bits mid = lo + (hi - lo) / 2;
    (within(mid) ? lo : hi) = mid;
  }
  return std::bit_cast<double>(lo);
}

}  // namespace

double LargestSumWithin(double bound, double count) {
  // The stages need each step to keep the order of the sums: a positive,
  // finite count.
  if (!(count > 0) || count > kLargest) return LargestSumByBisection(bound, count);
  // No sum is within a negative bound or a NaN.
  if (!(bound >= 0)) return 0;
  if (bound == 0) return LargestSumScoringZero(count);
  return LargestSumByStages(bound, count);
}

double LargestSumScoringAs(double sum, double count) {
  // Each of the score's three steps is rounded within 2^-53 of its value,
  // which no step takes below the normal numbers here, so any sum more than
  // 2^-40 above `sum` scores above it. The product with 1 + 2^-39 rounds to
  // no less than that.
  if (sum >= 1 && count >= 1 && count <= 0x1p53) return sum * (1 + 0x1p-39);
  return LargestSumWithin(ScoreOf(sum, count), count);
}

}  // namespace matching
