// The dense search's inner loops as plain loops, which each including file
// builds for its own vector unit, inside a namespace of its own, after
// <algorithm>, <cstdint> and matching/dense_kernel.h, and then defines its
// entry points with SDM_DENSE_ENTRY_POINTS at file scope.

inline void PixelCostRowBody(const matching::DenseRows& r, std::uint16_t* out) {
  const std::int64_t d = r.disparities;
  for (std::int64_t x = 0; x < r.width; ++x) {
    std::uint16_t* row = out + x * d;
    // Disparities whose right pixel x - min - k lies in [0, right_width).
    if (!r.right_reversed[0]) {
      std::fill(row, row + d, matching::kOutsideCost);
      continue;
    }
    const std::int64_t own = x - r.min_disparity;
    const std::int64_t lo = std::clamp<std::int64_t>(own - r.right_width + 1, 0, d);
    const std::int64_t hi = std::clamp<std::int64_t>(own + 1, lo, d);
    std::fill(row, row + lo, matching::kOutsideCost);
    std::fill(row + hi, row + d, matching::kOutsideCost);
    const std::int32_t lr = r.left[0][x], lg = r.left[1][x], lb = r.left[2][x];
    if (lo == hi) continue;
    // Right pixel own - k lies at r.right_width - 1 - own + k of the reversed row.
    const std::int64_t base = r.right_width - 1 - own;
    const std::int16_t* rr = r.right_reversed[0] + base;
    const std::int16_t* rg = r.right_reversed[1] + base;
    const std::int16_t* rb = r.right_reversed[2] + base;
    for (std::int64_t k = lo; k < hi; ++k) {
      row[k] = matching::PixelCost(lr - rr[k], lg - rg[k], lb - rb[k]);
    }
  }
}

inline void UpdateColumnSumsBody(std::uint32_t* sums, const std::uint16_t* add,
                                 const std::uint16_t* take, std::int64_t n) {
  if (add && take) {
    for (std::int64_t i = 0; i < n; ++i) sums[i] += std::uint32_t{add[i]} - take[i];
  } else if (add) {
    for (std::int64_t i = 0; i < n; ++i) sums[i] += add[i];
  } else if (take) {
    for (std::int64_t i = 0; i < n; ++i) sums[i] -= take[i];
  }
}

inline void AddAndTakeBody(std::uint32_t* out, const std::uint32_t* a, const std::uint32_t* b,
                           const std::uint32_t* c, std::int64_t n) {
  if (b && c) {
    for (std::int64_t i = 0; i < n; ++i) out[i] = a[i] + b[i] - c[i];
  } else if (b) {
    for (std::int64_t i = 0; i < n; ++i) out[i] = a[i] + b[i];
  } else if (c) {
    for (std::int64_t i = 0; i < n; ++i) out[i] = a[i] - c[i];
  } else {
    std::copy(a, a + n, out);
  }
}

inline std::uint32_t LowestCostBody(const std::uint32_t* costs, std::int64_t lo, std::int64_t hi) {
  std::uint32_t lowest = 0xFFFFFFFFu;
  for (std::int64_t k = lo; k < hi; ++k) lowest = std::min(lowest, costs[k]);
  return lowest;
}

inline void LowerHeldBody(const std::uint32_t* costs, std::int64_t lo, std::int64_t hi,
                          std::uint32_t* held, std::int32_t* held_k) {
  for (std::int64_t k = lo; k < hi; ++k) {
    const std::int64_t at = hi - 1 - k;
    const bool lower = costs[k] < held[at];
    held[at] = lower ? costs[k] : held[at];
    held_k[at] = lower ? static_cast<std::int32_t>(k) : held_k[at];
  }
}

// A unit's entry points (declared in dense_kernel.cpp), each calling the loop
// above as built in the unit's own namespace `space`.
#define SDM_DENSE_ENTRY_POINTS(Name, space)                                                      \
  namespace matching {                                                                           \
  void PixelCostRow##Name(const DenseRows& rows, std::uint16_t* out) {                           \
    space::PixelCostRowBody(rows, out);                                                          \
  }                                                                                              \
  void UpdateColumnSums##Name(std::uint32_t* sums, const std::uint16_t* add,                     \
                              const std::uint16_t* take, std::int64_t n) {                       \
    space::UpdateColumnSumsBody(sums, add, take, n);                                             \
  }                                                                                              \
  void AddAndTake##Name(std::uint32_t* out, const std::uint32_t* a, const std::uint32_t* b,      \
                        const std::uint32_t* c, std::int64_t n) {                                \
    space::AddAndTakeBody(out, a, b, c, n);                                                      \
  }                                                                                              \
  std::uint32_t LowestCost##Name(const std::uint32_t* costs, std::int64_t lo, std::int64_t hi) { \
    return space::LowestCostBody(costs, lo, hi);                                                 \
  }                                                                                              \
  void LowerHeld##Name(const std::uint32_t* costs, std::int64_t lo, std::int64_t hi,             \
                       std::uint32_t* held, std::int32_t* held_k) {                              \
    space::LowerHeldBody(costs, lo, hi, held, held_k);                                           \
  }                                                                                              \
  }  // namespace matching
