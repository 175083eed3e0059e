// The dense search's inner loops as plain loops, which each including file
// builds for its own vector unit, inside a namespace of its own, after
// <algorithm>, <cstdint>, <immintrin.h> (where the unit has it) and
// matching/dense_kernel.h, and then defines its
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

#if defined(__AVX512BW__)

// The lanes of the `left` values that remain, sixteen at most.
inline __mmask16 LanesLeft(std::int64_t left) {
  return left >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << left) - 1);
}

// f(k, lanes) for each vector of sixteen values from 0 on, n in all: the
// whole ones with every lane, so that they need no mask, then the lanes left.
template <class F>
inline void EachVector(std::int64_t n, F f) {
  std::int64_t k = 0;
  for (; k + 16 <= n; k += 16) f(k, __mmask16(0xFFFF));
  if (k < n) f(k, LanesLeft(n - k));
}

// The lanes' own numbers, 0 ... 15.
inline __m512i LaneNumbers() {
  return _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

// The whole number nearest to 16 sqrt(s) of each lane (see PixelCost). The
// single-precision value q lies within 16 sqrt(s) 2^-24 < 0.001 of it, so its
// own nearest whole number is the one wherever q lies more than 0.001 from a
// half; elsewhere, seldom, the whole-number test settles it.
inline __m512i NearestSixteenths(__m512i s) {
  const __m512 q = _mm512_mul_ps(_mm512_sqrt_ps(_mm512_cvtepi32_ps(s)), _mm512_set1_ps(16.0f));
  const __m512i n = _mm512_cvtps_epi32(q);
  const __m512 off = _mm512_abs_ps(_mm512_sub_ps(q, _mm512_cvtepi32_ps(n)));
  if (!_mm512_cmp_ps_mask(off, _mm512_set1_ps(0.499f), _CMP_GT_OQ)) return n;
  const __m512i t = _mm512_slli_epi32(s, 8);
  // n < 2^15: its high half is 0, so the multiply-add of its halves squares it.
  const __m512i squared = _mm512_madd_epi16(n, n);
  const __m512i one = _mm512_set1_epi32(1);
  const __mmask16 up = _mm512_cmplt_epi32_mask(_mm512_add_epi32(squared, n), t);
  const __mmask16 down = _mm512_cmpgt_epi32_mask(n, _mm512_setzero_si512()) &
                         _mm512_cmpge_epi32_mask(_mm512_sub_epi32(squared, n), t);
  return _mm512_mask_sub_epi32(_mm512_mask_add_epi32(n, up, n, one), down, n, one);
}

// The pixel costs of left pixel x of a row, sixteen disparities at a time:
// nothing where the row lies outside, kOutsideCost where the right pixel
// does; the open disparities [lo, hi) read their right pixels.
class CostChunks {
 public:
  CostChunks(const matching::DenseRows& r, std::int64_t x) {
    if (!r.left) return;
    fallback_ = _mm512_set1_epi32(matching::kOutsideCost);
    if (!r.right_red_green) return;
    const panels::ColourParts left = panels::Split(r.left[x]);
    red_green_ = _mm512_set1_epi32(static_cast<std::uint16_t>(left.red) |
                                   (static_cast<std::int32_t>(left.green) << 16));
    blue_ = _mm512_set1_epi32(static_cast<std::uint16_t>(left.blue));
    const auto [lo, hi] = OpenAt(r, x);
    lo_ = _mm512_set1_epi32(static_cast<std::int32_t>(lo));
    hi_ = _mm512_set1_epi32(static_cast<std::int32_t>(hi));
    every_one_open_ = lo == 0 && hi == r.disparities;
    // Right pixel x - min - k lies at pair right_width - 1 - x + min + k of
    // the reversed row; only open lanes are read, all inside the row.
    const std::int64_t base = r.right_width - 1 - x + r.min_disparity;
    right_red_green_ =
        reinterpret_cast<std::uintptr_t>(r.right_red_green) + std::uintptr_t(base * 4);
    right_blue_ = reinterpret_cast<std::uintptr_t>(r.right_blue) + std::uintptr_t(base * 4);
  }

  bool EveryOneOpen() const { return every_one_open_; }

  // Disparities k ... k + 15, whose numbers `at` holds, in the lanes given.
  __m512i At(std::int64_t k, __m512i at, __mmask16 lanes) const {
    if (every_one_open_) return Open(k, lanes);
    const __mmask16 open =
        lanes & _mm512_cmpge_epi32_mask(at, lo_) & _mm512_cmplt_epi32_mask(at, hi_);
    if (!open) return fallback_;
    return _mm512_mask_mov_epi32(fallback_, open, Open(k, open));
  }

  // The costs of disparities k ... k + 15 in the lanes given, all open.
  __m512i Open(std::int64_t k, __mmask16 open) const {
    const auto* rg = reinterpret_cast<const void*>(right_red_green_ + std::uintptr_t(k * 4));
    const auto* b = reinterpret_cast<const void*>(right_blue_ + std::uintptr_t(k * 4));
    const __m512i zero = _mm512_setzero_si512();
    const __m512i d1 = _mm512_sub_epi16(red_green_, _mm512_mask_loadu_epi32(zero, open, rg));
    const __m512i d2 = _mm512_sub_epi16(blue_, _mm512_mask_loadu_epi32(zero, open, b));
    const __m512i sq = _mm512_add_epi32(_mm512_madd_epi16(d1, d1), _mm512_madd_epi16(d2, d2));
    return NearestSixteenths(sq);
  }

 private:
  // Every disparity's right pixel lies inside, so no lane needs a test.
  bool every_one_open_ = false;
  __m512i fallback_ = _mm512_setzero_si512();
  __m512i red_green_ = _mm512_setzero_si512(), blue_ = _mm512_setzero_si512();
  __m512i lo_ = _mm512_setzero_si512(), hi_ = _mm512_setzero_si512();
  std::uintptr_t right_red_green_ = 0, right_blue_ = 0;
};

// out[k]: the cost of left pixel x against right pixel x - min - k.
inline void ColumnCosts(const matching::DenseRows& r, std::int64_t x, std::uint16_t* out) {
  const CostChunks costs(r, x);
  __m512i at = LaneNumbers();
  for (std::int64_t k = 0; k < r.disparities;
       k += 16, at = _mm512_add_epi32(at, _mm512_set1_epi32(16))) {
    const __mmask16 lanes = LanesLeft(r.disparities - k);
    _mm512_mask_cvtepi32_storeu_epi16(out + k, lanes, costs.At(k, at, lanes));
  }
}

#else

// o[i] = the cost of the left pixel whose components are `left` against the
// right pixels red_green[2i], red_green[2i + 1], blue[2i], for i < n.
inline void PairCosts(panels::ColourParts left, const std::int16_t* red_green,
                      const std::int16_t* blue, std::int64_t n, std::uint16_t* o) {
  std::int64_t i = 0;
#if defined(__AVX2__)
  // Both components of a pair subtracted and squared and the pair summed by
  // one multiply-add; the single-precision root gives the nearest whole
  // number to within one, and the whole-number test of PixelCost settles it.
  const __m256i lrg = _mm256_set1_epi32(static_cast<std::uint16_t>(left.red) |
                                        (static_cast<std::int32_t>(left.green) << 16));
  const __m256i lb = _mm256_set1_epi32(static_cast<std::uint16_t>(left.blue));
  const __m256i one = _mm256_set1_epi32(1);
  for (; i + 8 <= n; i += 8) {
    const __m256i d1 = _mm256_sub_epi16(
        lrg, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(red_green + 2 * i)));
    const __m256i d2 =
        _mm256_sub_epi16(lb, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(blue + 2 * i)));
    const __m256i s = _mm256_add_epi32(_mm256_madd_epi16(d1, d1), _mm256_madd_epi16(d2, d2));
    const __m256i near = _mm256_cvtps_epi32(
        _mm256_mul_ps(_mm256_sqrt_ps(_mm256_cvtepi32_ps(s)), _mm256_set1_ps(16.0f)));
    const __m256i t = _mm256_slli_epi32(s, 8);
    const __m256i squared = _mm256_mullo_epi32(near, near);
    // up: squared + n < t; down: n > 0 and squared - n >= t.
    const __m256i up = _mm256_cmpgt_epi32(t, _mm256_add_epi32(squared, near));
    const __m256i down = _mm256_andnot_si256(_mm256_cmpgt_epi32(t, _mm256_sub_epi32(squared, near)),
                                             _mm256_cmpgt_epi32(near, _mm256_setzero_si256()));
    const __m256i whole = _mm256_add_epi32(_mm256_sub_epi32(near, _mm256_and_si256(down, one)),
                                           _mm256_and_si256(up, one));
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(whole, whole), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), _mm256_castsi256_si128(packed));
  }
#endif
  for (; i < n; ++i) {
    o[i] = matching::PixelCost(left.red - red_green[2 * i], left.green - red_green[2 * i + 1],
                               left.blue - blue[2 * i]);
  }
}

// out[k]: the cost of left pixel x against right pixel x - min - k.
inline void ColumnCosts(const matching::DenseRows& r, std::int64_t x, std::uint16_t* out) {
  const std::int64_t d = r.disparities;
  if (!r.left) {
    std::fill(out, out + d, std::uint16_t{0});
    return;
  }
  if (!r.right_red_green) {
    std::fill(out, out + d, matching::kOutsideCost);
    return;
  }
  const auto [lo, hi] = OpenAt(r, x);
  std::fill(out, out + lo, matching::kOutsideCost);
  std::fill(out + hi, out + d, matching::kOutsideCost);
  if (lo == hi) return;
  // Right pixel x - min - k lies at right_width - 1 - x + min + k of the
  // reversed row, from `first` on for k = lo.
  const std::int64_t first = r.right_width - 1 - x + r.min_disparity + lo;
  PairCosts(panels::Split(r.left[x]), r.right_red_green + 2 * first, r.right_blue + 2 * first,
            hi - lo, out + lo);
}

#endif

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

#if defined(__AVX512BW__)

// The same for column `in`, and box[k] = from[k] + its new sums - take[k], in
// one pass with each pixel cost made where it is used.
inline void MoveColumnAndSlide(const matching::ColumnMove& m, std::int64_t in,
                               const std::uint32_t* from, std::uint32_t* box,
                               const std::uint32_t* take) {
  const std::int64_t d = m.enter.disparities;
  std::uint32_t* sums = m.sums + in * d;
  std::uint16_t* kept = m.kept ? m.kept + in * d : nullptr;
  const CostChunks entering(m.enter, in);
  // The pixel costs moved into the sums and the box, sixteen disparities
  // from k in the lanes given, the leaving row's costs given too.
  const auto slide = [&](std::int64_t k, __mmask16 lanes, __m512i cost, __m512i left_behind) {
    const __m512i moved = _mm512_sub_epi32(
        _mm512_add_epi32(_mm512_maskz_loadu_epi32(lanes, sums + k), cost), left_behind);
    _mm512_mask_storeu_epi32(sums + k, lanes, moved);
    const __m512i slid =
        _mm512_add_epi32(_mm512_maskz_loadu_epi32(lanes, from + k),
                         _mm512_sub_epi32(moved, _mm512_maskz_loadu_epi32(lanes, take + k)));
    _mm512_mask_storeu_epi32(box + k, lanes, slid);
  };
  // The leaving row's kept costs, the entering row's kept in their place.
  const auto keep = [&](std::int64_t k, __mmask16 lanes, __m512i cost) {
    const __m512i left_behind = _mm512_cvtepu16_epi32(
        _mm512_castsi512_si256(_mm512_maskz_loadu_epi16(__mmask32{lanes}, kept + k)));
    _mm512_mask_cvtepi32_storeu_epi16(kept + k, lanes, cost);
    return left_behind;
  };
  if (kept && entering.EveryOneOpen()) {
    // The usual case, with no lane tested and the leaving costs kept.
    const auto kept_slide = [&](std::int64_t k, __mmask16 lanes) {
      const __m512i cost = entering.Open(k, lanes);
      slide(k, lanes, cost, keep(k, lanes, cost));
    };
    EachVector(d, kept_slide);
    return;
  }
  const CostChunks leaving(m.leave, in);
  __m512i at = LaneNumbers();
  for (std::int64_t k = 0; k < d; k += 16, at = _mm512_add_epi32(at, _mm512_set1_epi32(16))) {
    const __mmask16 lanes = LanesLeft(d - k);
    const __m512i cost = entering.At(k, at, lanes);
    slide(k, lanes, cost, kept ? keep(k, lanes, cost) : leaving.At(k, at, lanes));
  }
}

#else

// The same for column `in`, and box[k] = from[k] + its new sums - take[k].
inline void MoveColumnAndSlide(const matching::ColumnMove& m, std::int64_t in,
                               const std::uint32_t* from, std::uint32_t* box,
                               const std::uint32_t* take) {
  const std::int64_t d = m.enter.disparities;
  const std::uint32_t* sums = m.sums + in * d;
  MoveColumn(m, in);
  for (std::int64_t k = 0; k < d; ++k) box[k] = from[k] + sums[k] - take[k];
}

#endif

inline void MoveColumnsBody(const matching::ColumnMove& m) {
  for (std::int64_t x = 0; x < m.enter.width; ++x) MoveColumn(m, x);
}

// Where a pixel's choice leaves off: pixel x chooses among the n open block
// costs from `open` on, the first of them at disparity lo, and `first` is the
// first right pixel (counted from the last) they look at.
struct OpenCosts {
  std::int64_t x;
  const std::uint32_t* open;
  std::int64_t lo;
  std::int64_t n;
  std::int64_t first;

  // The costs beside the best, the b-th open one, where they are open.
  void Beside(std::int64_t b, matching::PixelChoice& choice) const {
    choice.before = b >= 1 ? open[b - 1] : matching::kNoCost;
    choice.after = b + 1 < n ? open[b + 1] : matching::kNoCost;
  }
};

#if defined(__AVX512BW__)

// Rows r[0 ... 15] turned so that lane i of every result comes from r[i];
// which of r[i]'s lanes lands in which result is left unsaid, as a lowest
// over all of them does not depend on it.
inline void TurnLanes(__m512i r[16]) {
  // Each instruction is the masked form with every lane on: the same
  // instruction, without the unmasked form's undefined pass-through operand
  // that GCC 12 warns about.
  constexpr __mmask16 kAll = 0xFFFF;
  constexpr __mmask8 kAllPairs = 0xFF;
  __m512i t[16];
  for (int i = 0; i < 16; i += 2) {
    t[i] = _mm512_mask_unpacklo_epi32(r[i], kAll, r[i], r[i + 1]);
    t[i + 1] = _mm512_mask_unpackhi_epi32(r[i], kAll, r[i], r[i + 1]);
  }
  // Each quarter of r[4g ... 4g + 3] now holds rows 4g ... 4g + 3 in order.
  for (int i = 0; i < 16; i += 4) {
    r[i] = _mm512_mask_unpacklo_epi64(t[i], kAllPairs, t[i], t[i + 2]);
    r[i + 1] = _mm512_mask_unpackhi_epi64(t[i], kAllPairs, t[i], t[i + 2]);
    r[i + 2] = _mm512_mask_unpacklo_epi64(t[i + 1], kAllPairs, t[i + 1], t[i + 3]);
    r[i + 3] = _mm512_mask_unpackhi_epi64(t[i + 1], kAllPairs, t[i + 1], t[i + 3]);
  }
  // Then the quarters gathered: quarter g of each result from r[4g + v].
  for (int v = 0; v < 4; ++v) {
    t[v] = _mm512_mask_shuffle_i32x4(r[v], kAll, r[v], r[4 + v], 0x44);
    t[4 + v] = _mm512_mask_shuffle_i32x4(r[v], kAll, r[v], r[4 + v], 0xEE);
    t[8 + v] = _mm512_mask_shuffle_i32x4(r[8 + v], kAll, r[8 + v], r[12 + v], 0x44);
    t[12 + v] = _mm512_mask_shuffle_i32x4(r[8 + v], kAll, r[8 + v], r[12 + v], 0xEE);
  }
  for (int v = 0; v < 8; ++v) {
    r[2 * v] = _mm512_mask_shuffle_i32x4(t[v], kAll, t[v], t[v + 8], 0x88);
    r[2 * v + 1] = _mm512_mask_shuffle_i32x4(t[v], kAll, t[v], t[v + 8], 0xDD);
  }
}

// The choices of a row's pixels, sixteen at a time. As each pixel comes, one
// pass over its costs lowers the right pixels' held costs and leaves, per
// lane, its lowest cost, the disparity where that first came, and the lowest
// of its other costs, which stands in for it where the lowest lies next to
// the best. The lanes of sixteen pixels are then turned so that each
// reduction serves all sixteen at once.
class RowChooser {
 public:
  // One pixel per lane.
  static constexpr int kWaiting = matching::kBoxes;
  static_assert(kWaiting == 16);

  explicit RowChooser(const matching::RowSweep& s) : s_(s) {}

  // The room for the next pixel's block costs: its own while it waits.
  std::uint32_t* NextBox() const {
    return s_.box + std::size_t(count_) * std::size_t(s_.move.enter.disparities);
  }

  void Add(const OpenCosts& c) {
    const __m512i none = _mm512_set1_epi32(-1);
    std::uint32_t* held = s_.held + c.first;
    std::int32_t* held_best = s_.held_best + c.first;
    __m512i lowest = none, second = none, where = _mm512_setzero_si512();
    __m512i at =
        _mm512_add_epi32(LaneNumbers(), _mm512_set1_epi32(static_cast<std::int32_t>(c.lo)));
    // The costs i ... i + 15 in the lanes given, `at` holding their
    // disparities lo + i ...
    const auto take = [&](std::int64_t i, __mmask16 m) {
      const __m512i v = _mm512_mask_loadu_epi32(none, m, c.open + i);
      const __mmask16 lower = _mm512_cmplt_epu32_mask(v, lowest);
      second = _mm512_mask_mov_epi32(_mm512_min_epu32(second, v), lower, lowest);
      lowest = _mm512_mask_mov_epi32(lowest, lower, v);
      where = _mm512_mask_mov_epi32(where, lower, at);
      const __m512i h = _mm512_mask_loadu_epi32(none, m, held + i);
      const __mmask16 beats = _mm512_mask_cmplt_epu32_mask(m, v, h);
      _mm512_mask_storeu_epi32(held + i, beats, v);
      _mm512_mask_storeu_epi32(held_best + i, beats, at);
      at = _mm512_add_epi32(at, _mm512_set1_epi32(16));
    };
    EachVector(c.n, take);
    lowest_[count_] = lowest;
    where_[count_] = where;
    second_[count_] = second;
    waiting_[count_] = c;
    if (++count_ == kWaiting) Finish();
  }

  // The choices of the pixels still waiting.
  void Finish() {
    if (count_ == 0) return;
    for (int i = count_; i < kWaiting; ++i) {
      lowest_[i] = second_[i] = _mm512_set1_epi32(-1);
      where_[i] = _mm512_setzero_si512();
    }
    TurnLanes(lowest_);
    TurnLanes(where_);
    TurnLanes(second_);
    __m512i at = lowest_[0];
    for (int j = 1; j < 16; ++j) at = _mm512_min_epu32(at, lowest_[j]);
    // The first disparity of the lowest cost, and the lowest cost of the
    // lanes whose lowest lies more than one disparity from it.
    __m512i best = _mm512_set1_epi32(-1);
    for (int j = 0; j < 16; ++j) {
      best = _mm512_mask_min_epu32(best, _mm512_cmpeq_epi32_mask(lowest_[j], at), best, where_[j]);
    }
    const __m512i below = _mm512_sub_epi32(best, _mm512_set1_epi32(1));
    const __m512i two = _mm512_set1_epi32(2);
    __m512i other = _mm512_set1_epi32(-1);
    for (int j = 0; j < 16; ++j) {
      const __mmask16 near = _mm512_cmple_epu32_mask(_mm512_sub_epi32(where_[j], below), two);
      other = _mm512_min_epu32(other, _mm512_mask_mov_epi32(lowest_[j], near, second_[j]));
    }
    alignas(64) std::uint32_t ats[16], bests[16], others[16];
    _mm512_store_si512(ats, at);
    _mm512_store_si512(bests, best);
    _mm512_store_si512(others, other);
    for (int i = 0; i < count_; ++i) {
      const OpenCosts& c = waiting_[i];
      const std::int64_t b = std::int64_t{bests[i]} - c.lo;  // from the first open cost
      matching::PixelChoice& choice = s_.choices[c.x];
      choice.best = static_cast<std::int32_t>(bests[i]);
      choice.at = ats[i];
      c.Beside(b, choice);
      choice.other = others[i];
    }
    count_ = 0;
  }

 private:
  const matching::RowSweep& s_;
  int count_ = 0;
  __m512i lowest_[kWaiting], where_[kWaiting], second_[kWaiting];
  OpenCosts waiting_[kWaiting];
};

#else

inline std::uint32_t Lowest(const std::uint32_t* costs, std::int64_t lo, std::int64_t hi) {
  std::uint32_t lowest = matching::kNoCost;
  for (std::int64_t k = lo; k < hi; ++k) lowest = std::min(lowest, costs[k]);
  return lowest;
}

// The choices of a row's pixels, each made as it comes, in one box of costs.
class RowChooser {
 public:
  explicit RowChooser(const matching::RowSweep& s) : s_(s) {}

  std::uint32_t* NextBox() const { return s_.box; }

  // The choice among the pixel's open costs; then the right pixels' held
  // costs lowered, which see them with the disparity rising, so that only a
  // strictly lower cost replaces the one held.
  void Add(const OpenCosts& c) {
    const std::uint32_t* open = c.open;
    const std::int64_t n = c.n;
    matching::PixelChoice choice{-1, matching::kNoCost, matching::kNoCost, matching::kNoCost,
                                 matching::kNoCost};
    choice.at = Lowest(open, 0, n);
    // The first of the lowest: sixteen at a time to the group that holds it,
    // then one by one.
    std::int64_t best = 0;
    for (; best + 16 <= n; best += 16) {
      bool found = false;
      for (int i = 0; i < 16; ++i) found |= open[best + i] == choice.at;
      if (found) break;
    }
    while (open[best] != choice.at) ++best;
    choice.best = static_cast<std::int32_t>(c.lo + best);
    choice.other = std::min(Lowest(open, 0, best - 1), Lowest(open, best + 2, n));
    c.Beside(best, choice);
    std::uint32_t* held = s_.held + c.first;
    std::int32_t* held_best = s_.held_best + c.first;
    for (std::int64_t i = 0; i < n; ++i) {
      const bool lower = open[i] < held[i];
      held[i] = lower ? open[i] : held[i];
      held_best[i] = lower ? static_cast<std::int32_t>(c.lo + i) : held_best[i];
    }
    s_.choices[c.x] = choice;
  }

  void Finish() {}

 private:
  const matching::RowSweep& s_;
};

#endif

inline void SweepRowBody(const matching::RowSweep& s) {
  const matching::DenseRows& r = s.move.enter;
  const std::int64_t d = r.disparities, width = r.width;
  const std::uint32_t* sums = s.move.sums;
  RowChooser chooser(s);
  const std::uint32_t* from = nullptr;  // the last pixel's block costs
  for (std::int64_t x = 0; x < width; ++x) {
    // The block of x + 1 is that of x with the column x + after + 1 added
    // and the column x - before taken; each column moves down to this row
    // just before the block first reaches it.
    std::uint32_t* box = chooser.NextBox();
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
      if (add && take) {
        MoveColumnAndSlide(s.move, in, from, box, take);
      } else if (add) {
        MoveColumn(s.move, in);
        for (std::int64_t k = 0; k < d; ++k) box[k] = from[k] + add[k];
      } else if (take) {
        for (std::int64_t k = 0; k < d; ++k) box[k] = from[k] - take[k];
      } else if (box != from) {
        std::copy(from, from + d, box);
      }
    }
    from = box;
    const auto [lo, hi] = OpenAt(r, x);
    if (lo == hi) {
      s.choices[x] = {-1, matching::kNoCost, matching::kNoCost, matching::kNoCost,
                      matching::kNoCost};
      continue;
    }
    // Right pixel x - min - k is the (right_width - 1 - x + min + k)th from
    // the last.
    chooser.Add({x, box + lo, lo, hi - lo, r.right_width - 1 - x + r.min_disparity + lo});
  }
  chooser.Finish();
}

// A unit's entry points (declared in dense_kernel.cpp), each calling the loop
// above as built in the unit's own namespace `space`.
#define SDM_DENSE_ENTRY_POINTS(Name, space)                                        \
  namespace matching {                                                             \
  void MoveColumns##Name(const ColumnMove& move) { space::MoveColumnsBody(move); } \
  void SweepRow##Name(const RowSweep& sweep) { space::SweepRowBody(sweep); }       \
  }  // namespace matching
