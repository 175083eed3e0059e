/*
 * Instantiates the shared scorers over a one-lane interface of plain arithmetic, giving portable
 * sums of absolute differences, candidate scores and bounds. Each operation works on a single
 * double, int or float, so every test over all lanes is one comparison and each vector loop in the
 * shared body advances one candidate at a time. The three exported functions only forward their
 * arguments to the shared templates.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "matching/score_kernel_body.h"

namespace matching {
namespace {

// One lane in plain C++: the scorer for every machine.
struct Scalar {
  using D = double;
  // With one lane, the shared scorer never sees more than one open lane in a unit, so every
  // candidate still in the running is summed alone by CandidateSum, which can give up after any
  // row.
  static constexpr std::int64_t kLanes = 1;
  static D Load(const double* p) { return *p; }
  static void Store(double* p, D v) { *p = v; }
  static D Broadcast(double v) { return v; }
  static D Add(D a, D b) { return a + b; }
  static D Difference(std::int16_t left, const std::int16_t* strip) { return left - *strip; }
  static D Differences(const std::int16_t* left, const std::int16_t* strip) {
    return *left - *strip;
  }
  static D Mul(D a, D b) { return a * b; }
  static D Sqrt(D a) { return std::sqrt(a); }
  static bool AllGreater(D a, D b) { return a > b; }
  using W = int;
  static constexpr std::int64_t kWideLanes = 1;
  static W Load16(const std::int16_t* p) { return *p; }
  static void Store16(std::int16_t* p, W v) { *p = static_cast<std::int16_t>(v); }
  static W Broadcast16(std::int16_t v) { return v; }
  static W Add16(W a, W b) { return a + b; }
  // Holds the sum at 32767 as the vectors' saturating addition does, for example 32700 + 100 gives
  // 32767; the addends are absolute differences, so the held result does not depend on their
  // order.
  static W AddSaturated16(W a, W b) { return std::min(a + b, 32767); }
  static W Sub16(W a, W b) { return a - b; }
  static W Abs16(W a) { return std::abs(a); }
  static bool AllAtLeast16(W a, W b) { return a >= b; }
  // Example: left bytes 10, 20, 30, 40 against strip bytes 12, 20, 25, 41 give 2 + 0 + 5 + 1 = 8.
  static W QuadDifferences(const std::uint8_t* strip, std::uint32_t quad) {
    W sum = 0;
    // The quadruplet's bytes in memory order, whatever the byte order.
    std::uint8_t left[4];
    std::memcpy(left, &quad, sizeof left);
    for (int j = 0; j < 4; ++j) sum += std::abs(left[j] - strip[j]);
    return sum;
  }
  static W ByteDifference(std::uint8_t left, const std::uint8_t* strip) {
    return std::abs(left - *strip);
  }
  using F = float;
  static constexpr std::int64_t kFloatLanes = 1;
  // The correctly rounded root.
  static constexpr double kRootError = 0x1p-24;
  static F FloatZero() { return 0; }
  static F FloatDifference(std::int16_t left, const std::int16_t* strip) {
    return static_cast<F>(left - *strip);
  }
  static F FloatAdd(F a, F b) { return a + b; }
  static F FloatMul(F a, F b) { return a * b; }
  static F FloatRoot(F a) { return std::sqrt(a); }
  static void FloatStore(float* p, F v) { *p = v; }
  using RootSums = FloatRootSums<Scalar>;
};

}  // namespace

void SumAbsoluteDifferencesPortable(const ScoreJob& job, std::int64_t from_row, std::int64_t to_row,
                                    std::int32_t stop, std::int16_t* sums) {
  SumAbsoluteDifferencesWith<Scalar>(job, from_row, to_row, stop, sums);
}

void ScoreCandidatesPortable(const ScoreJob& job) { ScoreCandidatesWith<Scalar>(job); }

void BoundCandidatesPortable(const ScoreJob& job, double* lower, double* upper) {
  BoundCandidatesWith<Scalar>(job, lower, upper);
}

}  // namespace matching
