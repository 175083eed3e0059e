#pragma once

// The candidate scorers, written once over a small vector interface V and
// compiled once per instruction set. Only the per-instruction-set files
// include this; the unnamed namespace keeps each copy to its own file, so the
// linker never swaps a wide copy into a narrow caller.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "matching/score_kernel.h"

namespace matching {
namespace {

// Adds, for kLanes candidates from (a, k0) side by side, the distances of the
// pairs of left row b, from the left, to `sum`.
template <class V, class Distance>
typename V::D AddRow(const ScoreJob& job, std::int64_t a, std::int64_t k0, std::int64_t b,
                     typename V::D sum, Distance distance) {
  using D = typename V::D;
  const std::int64_t l_at = b * job.left_stride;
  const std::int64_t s_at = (a + b) * job.strip_stride + k0;
  const std::int16_t* lr = job.left[0] + l_at;
  const std::int16_t* lg = job.left[1] + l_at;
  const std::int16_t* lb = job.left[2] + l_at;
  const std::int16_t* sr = job.strip[0] + s_at;
  const std::int16_t* sg = job.strip[1] + s_at;
  const std::int16_t* sb = job.strip[2] + s_at;
  for (std::int64_t t = 0; t < job.cols; ++t) {
    const D dr = V::Difference(lr[t], sr + t);
    const D dg = V::Difference(lg[t], sg + t);
    const D db = V::Difference(lb[t], sb + t);
    sum = V::Add(sum, distance(dr, dg, db));
  }
  return sum;
}

// Adds left row b for N vectors of kWideLanes candidates from (a[i], k0[i])
// to sum[i], so that each left sample is broadcast once for all of them.
template <class V, int N>
void AddAbsoluteDifferencesRow(const ScoreJob& job, const std::int64_t* a, const std::int64_t* k0,
                               typename V::W* sum, std::int64_t b) {
  using W = typename V::W;
  W acc[N];
  for (int i = 0; i < N; ++i) acc[i] = sum[i];
  const std::int64_t l_at = b * job.left_stride;
  std::int64_t s_at[N];
  for (int i = 0; i < N; ++i) s_at[i] = (a[i] + b) * job.strip_stride + k0[i];
  for (std::int64_t t = 0; t < job.cols; ++t) {
    W left[3];
    for (int c = 0; c < 3; ++c) left[c] = V::Broadcast16(job.left[c][l_at + t]);
    for (int i = 0; i < N; ++i) {
      W d = V::Abs16(V::Sub16(left[0], V::Load16(job.strip[0] + s_at[i] + t)));
      for (int c = 1; c < 3; ++c) {
        d = V::Add16(d, V::Abs16(V::Sub16(left[c], V::Load16(job.strip[c] + s_at[i] + t))));
      }
      acc[i] = V::AddSaturated16(acc[i], d);
    }
  }
  for (int i = 0; i < N; ++i) sum[i] = acc[i];
}

// The same from the byte planes: four left samples of a channel at a time
// against every vector of candidates with the instruction made for block
// matching, the last cols % 4 samples one at a time. Saturating additions of
// whole numbers that are never negative end at the same held sum in any order.
template <class V, int N>
void AddByteDifferencesRow(const ScoreJob& job, const std::int64_t* a, const std::int64_t* k0,
                           typename V::W* sum, std::int64_t b) {
  using W = typename V::W;
  W acc[N];
  for (int i = 0; i < N; ++i) acc[i] = sum[i];
  std::int64_t s_at[N];
  for (int i = 0; i < N; ++i) s_at[i] = (a[i] + b) * job.strip_stride + k0[i];
  const std::int64_t quads = job.cols / 4 * 4;
  for (int c = 0; c < 3; ++c) {
    const std::uint8_t* left = job.left_bytes[c] + b * job.left_stride;
    const std::uint8_t* strip = job.strip_bytes[c];
    std::int64_t t = 0;
    for (; t < quads; t += 4) {
      std::uint32_t quad;
      std::memcpy(&quad, left + t, sizeof quad);
      for (int i = 0; i < N; ++i) {
        acc[i] = V::AddSaturated16(acc[i], V::QuadDifferences(strip + s_at[i] + t, quad));
      }
    }
    for (; t < job.cols; ++t) {
      for (int i = 0; i < N; ++i) {
        acc[i] = V::AddSaturated16(acc[i], V::ByteDifference(left[t], strip + s_at[i] + t));
      }
    }
  }
  for (int i = 0; i < N; ++i) sum[i] = acc[i];
}

template <class V>
void SumAbsoluteDifferencesWith(const ScoreJob& job, std::int64_t from_row, std::int64_t to_row,
                                std::int32_t stop, std::int16_t* sums) {
  using W = typename V::W;
  // Up to this many vectors of candidates share each broadcast.
  constexpr int kTile = 6;
  using Row = void (*)(const ScoreJob&, const std::int64_t*, const std::int64_t*, W*, std::int64_t);
  static constexpr Row kWordRows[kTile] = {
      AddAbsoluteDifferencesRow<V, 1>, AddAbsoluteDifferencesRow<V, 2>,
      AddAbsoluteDifferencesRow<V, 3>, AddAbsoluteDifferencesRow<V, 4>,
      AddAbsoluteDifferencesRow<V, 5>, AddAbsoluteDifferencesRow<V, 6>};
  static constexpr Row kByteRows[kTile] = {
      AddByteDifferencesRow<V, 1>, AddByteDifferencesRow<V, 2>, AddByteDifferencesRow<V, 3>,
      AddByteDifferencesRow<V, 4>, AddByteDifferencesRow<V, 5>, AddByteDifferencesRow<V, 6>};
  // Where both blocks lie inside their pictures, each tile reads the left
  // block's rows once for all its vectors of candidates (the default search
  // has six vectors: the whole block in one tile).
  const Row* const kRows = job.left_bytes[0] && job.strip_bytes[0] ? kByteRows : kWordRows;
  const std::int64_t stride = SumStride(job.candidate_cols);
  const bool stops = stop <= std::numeric_limits<std::int16_t>::max();
  const W stop_at = V::Broadcast16(stops ? static_cast<std::int16_t>(stop) : 0);
  std::int64_t a[kTile], k0[kTile];
  W sum[kTile];
  int n = 0;
  const auto store = [&](int i) { V::Store16(sums + a[i] * stride + k0[i], sum[i]); };
  // Adds the rows to the n vectors held; a vector whose every sum has
  // reached `stop` is put back as it is and leaves the tile.
  const auto run = [&] {
    for (std::int64_t b = from_row; b < to_row && n > 0; ++b) {
      kRows[n - 1](job, a, k0, sum, b);
      if (!stops) continue;
      int kept = 0;
      for (int i = 0; i < n; ++i) {
        if (V::AllAtLeast16(sum[i], stop_at)) {
          store(i);
        } else {
          a[kept] = a[i], k0[kept] = k0[i], sum[kept] = sum[i];
          ++kept;
        }
      }
      n = kept;
    }
    for (int i = 0; i < n; ++i) store(i);
    n = 0;
  };
  for (std::int64_t row = 0; row < job.candidate_rows; ++row) {
    for (std::int64_t col = 0; col < job.candidate_cols; col += V::kWideLanes) {
      a[n] = row;
      k0[n] = col;
      sum[n] = V::Load16(sums + row * stride + col);
      if (++n == kTile) run();
    }
  }
  if (n > 0) run();
}

// The sum of distances of candidate (a, k) alone, in the plain order: the
// roots of kLanes neighbouring pairs of a row side by side, added one by one.
// Stops once the sum passes `largest` (sums only grow) and then returns +inf.
template <class V>
double CandidateSum(const ScoreJob& job, std::int64_t a, std::int64_t k, double largest) {
  using D = typename V::D;
  constexpr std::int64_t kLanes = V::kLanes;
  double sum = 0;
  alignas(64) double roots[kLanes];  // aligned as `lanes` in ScoreCandidatesWith
  for (std::int64_t b = 0; b < job.rows; ++b) {
    const std::int64_t l_at = b * job.left_stride;
    const std::int64_t s_at = (a + b) * job.strip_stride + k;
    const auto root = [&](std::int64_t t) {
      const double dr = job.left[0][l_at + t] - job.strip[0][s_at + t];
      const double dg = job.left[1][l_at + t] - job.strip[1][s_at + t];
      const double db = job.left[2][l_at + t] - job.strip[2][s_at + t];
      return std::sqrt(dr * dr + dg * dg + db * db);
    };
    std::int64_t t = 0;
    for (; t + kLanes <= job.cols; t += kLanes) {
      const D dr = V::Differences(job.left[0] + l_at + t, job.strip[0] + s_at + t);
      const D dg = V::Differences(job.left[1] + l_at + t, job.strip[1] + s_at + t);
      const D db = V::Differences(job.left[2] + l_at + t, job.strip[2] + s_at + t);
      V::Store(roots, V::Sqrt(V::Add(V::Add(V::Mul(dr, dr), V::Mul(dg, dg)), V::Mul(db, db))));
      for (std::int64_t l = 0; l < kLanes; ++l) sum = sum + roots[l];
    }
    for (; t < job.cols; ++t) sum = sum + root(t);
    if (sum > largest) return std::numeric_limits<double>::infinity();
  }
  return sum;
}

template <class V>
void ScoreCandidatesWith(const ScoreJob& job) {
  using D = typename V::D;
  constexpr std::int64_t kLanes = V::kLanes;
  constexpr double kDropped = std::numeric_limits<double>::infinity();
  const auto euclid = [](D dr, D dg, D db) {
    return V::Sqrt(V::Add(V::Add(V::Mul(dr, dr), V::Mul(dg, dg)), V::Mul(db, db)));
  };
  double bound = job.bound;
  double largest = job.largest;

  // kLanes candidates from index `first` (row a, column k0) side by side.
  const auto score_lanes = [&](std::int64_t first, std::int64_t a, std::int64_t k0) {
    const std::int64_t lanes_used =
        k0 + kLanes <= job.candidate_cols ? kLanes : job.candidate_cols - k0;
    double* out = job.scores + first;
    // A lane is beaten when its lower bound passes the largest useful sum,
    // and exactly 0 when its whole sums are 0 (every pair matched exactly, so
    // each distance and each sum is 0); only the other lanes need the roots.
    bool open = false;
    int open_lanes = 0;
    // Aligned as the widest vector: GCC 12 may move whole vectors in and out
    // of such an array as if aligned, which AddressSanitizer's stack for
    // returned frames does not ensure unless it is asked for.
    alignas(64) double lanes[kLanes];
    for (std::int64_t l = 0; l < kLanes; ++l) {
      const bool used = l < lanes_used;
      const bool beaten = used && job.lower[first + l] > largest;
      const bool zero = used && job.whole_sums && job.lower[first + l] == 0;
      open = open || (used && !beaten && !zero);
      open_lanes += used && !beaten && !zero;
      lanes[l] = used && !beaten ? 0.0 : kDropped;  // lanes past the end never count
    }
    bool dropped = false;
    // One or two candidates to score: each alone, its roots side by side.
    if (open && open_lanes <= 2) {
      for (std::int64_t l = 0; l < lanes_used; ++l) {
        if (lanes[l] == 0.0 && !(job.whole_sums && job.lower[first + l] == 0)) {
          lanes[l] = CandidateSum<V>(job, a, k0 + l, largest);
        }
      }
      open = false;
    }
    if (open) {
      for (std::int64_t l = 0; l < kLanes; ++l) lanes[l] = l < lanes_used ? 0.0 : kDropped;
      D sum = V::Load(lanes);
      const D limit = V::Broadcast(largest);
      for (std::int64_t b = 0; b < job.rows && !dropped; ++b) {
        sum = AddRow<V>(job, a, k0, b, sum, euclid);
        // Sums only grow: once every lane is past the largest useful sum, no
        // lane can still be chosen.
        dropped = V::AllGreater(sum, limit);
      }
      V::Store(lanes, sum);
    }
    for (std::int64_t l = 0; l < lanes_used; ++l) {
      out[l] = dropped || lanes[l] == kDropped ? kDropped : ScoreOf(lanes[l], job.count);
      if (out[l] < bound) {
        bound = out[l];
        largest = std::min(largest, LargestSumScoringAs(lanes[l], job.count));
      }
    }
  };

  for (std::int64_t g = 0; g < job.groups; ++g) {
    const std::int64_t first = job.order[g];
    const std::int64_t a = first / job.candidate_cols;
    const std::int64_t k = first % job.candidate_cols;
    for (std::int64_t k0 = k; k0 < k + kGroup && k0 < job.candidate_cols; k0 += kLanes) {
      score_lanes(first + (k0 - k), a, k0);
    }
  }
}

// Single-precision sums of approximate roots of kFloatLanes candidates from
// (a, k0) side by side, each in the plain order, into `lanes`; returns how
// many.
template <class V>
class FloatRootSums {
 public:
  explicit FloatRootSums(const ScoreJob& job) : job_(job) {}

  std::int64_t operator()(std::int64_t a, std::int64_t k0, float* lanes) const {
    using F = typename V::F;
    F sum = V::FloatZero();
    for (std::int64_t b = 0; b < job_.rows; ++b) {
      const std::int64_t l_at = b * job_.left_stride;
      const std::int64_t s_at = (a + b) * job_.strip_stride + k0;
      for (std::int64_t t = 0; t < job_.cols; ++t) {
        const F dr = V::FloatDifference(job_.left[0][l_at + t], job_.strip[0] + s_at + t);
        const F dg = V::FloatDifference(job_.left[1][l_at + t], job_.strip[1] + s_at + t);
        const F db = V::FloatDifference(job_.left[2][l_at + t], job_.strip[2] + s_at + t);
        const F squares =
            V::FloatAdd(V::FloatAdd(V::FloatMul(dr, dr), V::FloatMul(dg, dg)), V::FloatMul(db, db));
        sum = V::FloatAdd(sum, V::FloatRoot(squares));
      }
    }
    V::FloatStore(lanes, sum);
    return V::kFloatLanes;
  }

 private:
  const ScoreJob& job_;
};

// The sums of the listed groups' candidates in single precision, from
// approximate roots: a tight lower and upper bound on each double sum. The
// unit sums up to V::kFloatLanes candidates at a time (its RootSums says how
// many); a group among the candidates bounded along with the group listed
// before it is not summed again.
template <class V>
void BoundCandidatesWith(const ScoreJob& job, double* lower, double* upper) {
  constexpr std::int64_t kLanes = V::kFloatLanes;
  const double pairs = static_cast<double>(job.rows * job.cols);
  // Each root is off by at most kRootError; the single-precision sum of n
  // roots by at most about n * 2^-24 of it, in any order of additions, the
  // double sum of the exact roots by about n * 2^-53; the slack covers the
  // bounds' own rounding. Squares and their sums are whole numbers below
  // 2^20, held exactly.
  const double margin = 2 * (V::kRootError + (pairs + 2) * 0x1p-23 + 0x1p-40);
  const bool tight = pairs <= kMaxBoundedPairs;
  const typename V::RootSums root_sums(job);
  std::int64_t bounded_from = 0, bounded_to = 0;  // the candidates bounded last
  for (std::int64_t g = 0; g < job.groups; ++g) {
    const std::int64_t first = job.order[g];
    if (first >= bounded_from && first < bounded_to) continue;
    const std::int64_t a = first / job.candidate_cols;
    const std::int64_t k = first % job.candidate_cols;
    for (std::int64_t k0 = k; k0 < k + kGroup && k0 < job.candidate_cols; k0 += kLanes) {
      // A unit wider than a group bounds the candidates that follow in the
      // row as well.
      const std::int64_t at = first + (k0 - k);
      if (!tight) {
        const std::int64_t used = std::min(kLanes, job.candidate_cols - k0);
        for (std::int64_t l = 0; l < used; ++l) upper[at + l] = kUnbounded;
        continue;
      }
      alignas(64) float lanes[kLanes];  // aligned as in ScoreCandidatesWith
      const std::int64_t used = std::min(root_sums(a, k0, lanes), job.candidate_cols - k0);
      for (std::int64_t l = 0; l < used; ++l) {
        lower[at + l] = std::max(lower[at + l], lanes[l] * (1 - margin));
        upper[at + l] = lanes[l] * (1 + margin);
      }
      bounded_from = at;
      bounded_to = at + used;
    }
  }
}

}  // namespace
}  // namespace matching
