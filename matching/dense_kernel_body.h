// The dense search's inner loops as plain loops, which each including file
// builds for its own vector unit, inside a namespace of its own, after
// <algorithm>, <cstdint> and matching/dense_kernel.h, and then defines its
// entry points with SDM_DENSE_ENTRY_POINTS at file scope.

// The disparities [lo, hi) whose right pixel x - min_disparity - k lies
// inside the right picture.
struct OpenRange {
  std::int64_t lo;
  std::int64_t hi;
};

inline OpenRange OpenAt(const matching::DenseRows& r, std::int64_t x) {
  const std::int64_t own = x - r.min_disparity;
  const std::int64_t lo = std::clamp<std::int64_t>(own - r.right_width + 1, 0, r.disparities);
  return {lo, std::clamp<std::int64_t>(own + 1, lo, r.disparities)};
}

// out[k]: the cost of left pixel x against right pixel x - min - k.
inline void ColumnCosts(const matching::DenseRows& r, std::int64_t x, std::uint16_t* out) {
  const std::int64_t d = r.disparities;
  if (!r.left[0]) {
    std::fill(out, out + d, std::uint16_t{0});
    return;
  }
  if (!r.right_reversed[0]) {
    std::fill(out, out + d, matching::kOutsideCost);
    return;
  }
  const auto [lo, hi] = OpenAt(r, x);
  std::fill(out, out + lo, matching::kOutsideCost);
  std::fill(out + hi, out + d, matching::kOutsideCost);
  if (lo == hi) return;
  const std::int32_t lr = r.left[0][x], lg = r.left[1][x], lb = r.left[2][x];
  // Right pixel x - min - k lies at right_width - 1 - x + min + k of the
  // reversed row, from `first` on for k = lo.
  const std::int64_t first = r.right_width - 1 - x + r.min_disparity + lo;
  const std::int16_t* rr = r.right_reversed[0] + first;
  const std::int16_t* rg = r.right_reversed[1] + first;
  const std::int16_t* rb = r.right_reversed[2] + first;
  std::uint16_t* o = out + lo;
  for (std::int64_t i = 0; i < hi - lo; ++i) {
    o[i] = matching::PixelCost(lr - rr[i], lg - rg[i], lb - rb[i]);
  }
}

// Column x of the sums moved down by one row.
inline void MoveColumn(const matching::ColumnMove& m, std::int64_t x) {
  const std::int64_t d = m.enter.disparities;
  std::uint32_t* sums = m.sums + x * d;
  const std::uint16_t* fresh = m.fresh;
  ColumnCosts(m.enter, x, m.fresh);
  if (m.kept) {
    std::uint16_t* kept = m.kept + x * d;
    for (std::int64_t k = 0; k < d; ++k) {
      sums[k] += std::uint32_t{fresh[k]} - kept[k];
      kept[k] = fresh[k];
    }
    return;
  }
  ColumnCosts(m.leave, x, m.stale);
  const std::uint16_t* stale = m.stale;
  for (std::int64_t k = 0; k < d; ++k) sums[k] += std::uint32_t{fresh[k]} - stale[k];
}

inline void MoveColumnsBody(const matching::ColumnMove& m) {
  for (std::int64_t x = 0; x < m.enter.width; ++x) MoveColumn(m, x);
}

inline std::uint32_t Lowest(const std::uint32_t* costs, std::int64_t lo, std::int64_t hi) {
  std::uint32_t lowest = matching::kNoCost;
  for (std::int64_t k = lo; k < hi; ++k) lowest = std::min(lowest, costs[k]);
  return lowest;
}

// The choice among the open disparities [lo, hi) of a pixel's costs.
inline matching::PixelChoice Choose(const std::uint32_t* box, std::int64_t lo, std::int64_t hi) {
  matching::PixelChoice c{-1, matching::kNoCost, matching::kNoCost, matching::kNoCost,
                          matching::kNoCost};
  if (lo == hi) return c;
  c.at = Lowest(box, lo, hi);
  // The first of the lowest: sixteen at a time to the group that holds it,
  // then one by one.
  std::int64_t best = lo;
  for (; best + 16 <= hi; best += 16) {
    bool found = false;
    for (int i = 0; i < 16; ++i) found |= box[best + i] == c.at;
    if (found) break;
  }
  while (box[best] != c.at) ++best;
  c.best = static_cast<std::int32_t>(best);
  c.other = std::min(Lowest(box, lo, best - 1), Lowest(box, best + 2, hi));
  if (best - 1 >= lo) c.before = box[best - 1];
  if (best + 1 < hi) c.after = box[best + 1];
  return c;
}

inline void SweepRowBody(const matching::RowSweep& s) {
  const matching::DenseRows& r = s.move.enter;
  const std::int64_t d = r.disparities, width = r.width;
  const std::uint32_t* sums = s.move.sums;
  std::uint32_t* box = s.box;
  for (std::int64_t x = 0; x < width; ++x) {
    // The block of x + 1 is that of x with the column x + after + 1 added
    // and the column x - before taken; each column moves down to this row
    // just before the block first reaches it.
    if (x == 0) {
      std::fill(box, box + d, 0u);
      for (std::int64_t c = 0; c <= std::min<std::int64_t>(s.after, width - 1); ++c) {
        MoveColumn(s.move, c);
        for (std::int64_t k = 0; k < d; ++k) box[k] += sums[c * d + k];
      }
    } else {
      const std::int64_t in = x + s.after, gone = x - s.before - 1;
      const std::uint32_t* add = in < width ? sums + in * d : nullptr;
      const std::uint32_t* take = gone >= 0 ? sums + gone * d : nullptr;
      if (add) MoveColumn(s.move, in);
      if (add && take) {
        for (std::int64_t k = 0; k < d; ++k) box[k] += add[k] - take[k];
      } else if (add) {
        for (std::int64_t k = 0; k < d; ++k) box[k] += add[k];
      } else if (take) {
        for (std::int64_t k = 0; k < d; ++k) box[k] -= take[k];
      }
    }
    const auto [lo, hi] = OpenAt(r, x);
    s.choices[x] = Choose(box, lo, hi);
    if (lo == hi) continue;
    // Right pixel x - min - k is the (right_width - 1 - x + min + k)th from
    // the last; its candidates come with k rising, so only a strictly lower
    // cost replaces the one held.
    const std::int64_t first = r.right_width - 1 - x + r.min_disparity + lo;
    std::uint32_t* held = s.held + first;
    std::int32_t* held_best = s.held_best + first;
    const std::uint32_t* open = box + lo;
    for (std::int64_t i = 0; i < hi - lo; ++i) {
      const bool lower = open[i] < held[i];
      held[i] = lower ? open[i] : held[i];
      held_best[i] = lower ? static_cast<std::int32_t>(lo + i) : held_best[i];
    }
  }
}

// A unit's entry points (declared in dense_kernel.cpp), each calling the loop
// above as built in the unit's own namespace `space`.
#define SDM_DENSE_ENTRY_POINTS(Name, space)                                        \
  namespace matching {                                                             \
  void MoveColumns##Name(const ColumnMove& move) { space::MoveColumnsBody(move); } \
  void SweepRow##Name(const RowSweep& sweep) { space::SweepRowBody(sweep); }       \
  }  // namespace matching
