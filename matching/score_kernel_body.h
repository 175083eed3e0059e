#pragma once

// The candidate scorer, written once over a small vector interface V and
// compiled once per instruction set. Only the per-instruction-set files
// include this; the unnamed namespace keeps each copy to its own file, so the
// linker never swaps a wide copy into a narrow caller.

#include <cstdint>
#include <limits>

#include "matching/score_kernel.h"

namespace matching {
namespace {

template <class V>
void ScoreCandidatesWith(const ScoreJob& job) {
  using D = typename V::D;
  constexpr std::int64_t kLanes = V::kLanes;
  constexpr double kDropped = std::numeric_limits<double>::infinity();
  double bound = job.bound;
  D largest = V::Broadcast(LargestSumWithin(bound, job.count));

  const auto score_group = [&](std::int64_t a, std::int64_t k0) {
    double lanes[kLanes];
    for (std::int64_t l = 0; l < kLanes; ++l) {
      lanes[l] = k0 + l < job.candidate_cols ? 0.0 : kDropped;  // lanes past the end never count
    }
    D sum = V::Load(lanes);
    bool dropped = false;
    for (std::int64_t b = 0; b < job.rows && !dropped; ++b) {
      const std::int64_t l_at = b * job.cols;
      const std::int64_t s_at = (a + b) * job.strip_stride + k0;
      const double* lr = job.left[0] + l_at;
      const double* lg = job.left[1] + l_at;
      const double* lb = job.left[2] + l_at;
      const double* sr = job.strip[0] + s_at;
      const double* sg = job.strip[1] + s_at;
      const double* sb = job.strip[2] + s_at;
      for (std::int64_t t = 0; t < job.cols; ++t) {
        const D dr = V::Sub(V::Broadcast(lr[t]), V::Load(sr + t));
        const D dg = V::Sub(V::Broadcast(lg[t]), V::Load(sg + t));
        const D db = V::Sub(V::Broadcast(lb[t]), V::Load(sb + t));
        const D squares = V::Add(V::Add(V::Mul(dr, dr), V::Mul(dg, dg)), V::Mul(db, db));
        sum = V::Add(sum, V::Sqrt(squares));
      }
      // Sums only grow: once every lane is past the largest useful sum, no
      // lane can still be chosen.
      dropped = V::AllGreater(sum, largest);
    }
    V::Store(lanes, sum);
    double* out = job.scores + a * job.candidate_cols + k0;
    const double before = bound;
    for (std::int64_t l = 0; l < kLanes && k0 + l < job.candidate_cols; ++l) {
      out[l] = dropped ? kDropped : ScoreOf(lanes[l], job.count);
      if (out[l] < bound) bound = out[l];
    }
    if (bound < before) largest = V::Broadcast(LargestSumWithin(bound, job.count));
  };

  const std::int64_t first_k0 = job.first_col / kLanes * kLanes;
  score_group(job.first_row, first_k0);
  for (std::int64_t a = 0; a < job.candidate_rows; ++a) {
    for (std::int64_t k0 = 0; k0 < job.candidate_cols; k0 += kLanes) {
      if (a != job.first_row || k0 != first_k0) score_group(a, k0);
    }
  }
}

}  // namespace
}  // namespace matching
