// Built with -mavx512f -mavx512bw; called only on machines that have both.
#include <immintrin.h>

#include "matching/score_kernel_body.h"

namespace matching {
namespace {

// Single-precision sums of approximate roots for the bounds, 32 candidates
// side by side: the differences and their squares in whole numbers (16-bit
// differences of a channel for 32 candidates, red and green interleaved so
// that one multiply-add gives dr^2 + dg^2), the roots in two vectors of 16.
struct RootLanes {
  static constexpr std::int64_t kFloatLanes = 32;
  // The approximate reciprocal root is within 2^-14 of the exact one (Intel's
  // manual); its product with the square adds a rounding.
  static constexpr double kRootError = 0x1p-12;
  // a times the approximate reciprocal root of a, which is 0 for a = 0 (the
  // reciprocal is taken of at least 1, and whole squares are 0 or at least 1).
  static __m512 Root(__m512 a) {
    const __m512 at_least_one =
        _mm512_mask_max_ps(_mm512_setzero_ps(), 0xFFFF, a, _mm512_set1_ps(1.0f));
    return _mm512_mul_ps(a, _mm512_mask_rsqrt14_ps(_mm512_setzero_ps(), 0xFFFF, at_least_one));
  }
  // Whole squares (below 2^20) made single precision, exactly; masked with
  // every lane on, as Sqrt below.
  static __m512 Float(__m512i a) { return _mm512_mask_cvtepi32_ps(_mm512_setzero_ps(), 0xFFFF, a); }
  // The squares of 32 candidates at strip + s_at for left sample l_at:
  // candidates 8 j ... 8 j + 3 of each 128-bit lane j in `low`, the next four
  // in `high`, as the interleaving instructions pair them.
  static void Squares32(const ScoreJob& job, std::int64_t l_at, std::int64_t s_at, __m512i& low,
                        __m512i& high) {
    const auto difference = [&](int c) {
      return _mm512_sub_epi16(_mm512_set1_epi16(job.left[c][l_at]),
                              _mm512_loadu_si512(job.strip[c] + s_at));
    };
    const __m512i dr = difference(0), dg = difference(1), db = difference(2);
    const __m512i zero = _mm512_setzero_si512();
    const __m512i rg_low = _mm512_unpacklo_epi16(dr, dg);
    const __m512i rg_high = _mm512_unpackhi_epi16(dr, dg);
    const __m512i b_low = _mm512_unpacklo_epi16(db, zero);
    const __m512i b_high = _mm512_unpackhi_epi16(db, zero);
    low = _mm512_add_epi32(_mm512_madd_epi16(rg_low, rg_low), _mm512_madd_epi16(b_low, b_low));
    high = _mm512_add_epi32(_mm512_madd_epi16(rg_high, rg_high), _mm512_madd_epi16(b_high, b_high));
  }
  // The same for 16 candidates, all in one vector: candidates 0 ... 3 and
  // 8 ... 11 in its low half, 4 ... 7 and 12 ... 15 in its high half.
  static __m512i Squares16(const ScoreJob& job, std::int64_t l_at, std::int64_t s_at) {
    const auto difference = [&](int c) {
      return _mm256_sub_epi16(
          _mm256_set1_epi16(job.left[c][l_at]),
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(job.strip[c] + s_at)));
    };
    const __m256i dr = difference(0), dg = difference(1), db = difference(2);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i rg_low = _mm256_unpacklo_epi16(dr, dg);
    const __m256i rg_high = _mm256_unpackhi_epi16(dr, dg);
    const __m256i b_low = _mm256_unpacklo_epi16(db, zero);
    const __m256i b_high = _mm256_unpackhi_epi16(db, zero);
    const __m256i low =
        _mm256_add_epi32(_mm256_madd_epi16(rg_low, rg_low), _mm256_madd_epi16(b_low, b_low));
    const __m256i high =
        _mm256_add_epi32(_mm256_madd_epi16(rg_high, rg_high), _mm256_madd_epi16(b_high, b_high));
    // Masked with every lane on, as Sqrt below.
    const __m512i none = _mm512_setzero_si512();
    return _mm512_mask_inserti64x4(none, 0xFF, _mm512_mask_inserti64x4(none, 0xFF, none, low, 0),
                                   high, 1);
  }
  // Candidates from k0 on that this unit sums at once: 32 where most groups
  // need bounds and the row goes on past 16, else 16.
  static std::int64_t RootSums(const ScoreJob& job, std::int64_t a, std::int64_t k0, float* lanes) {
    const bool wide = job.bound_many && job.candidate_cols - k0 > 16;
    // Two sums for each vector, of the even and of the odd columns, so that
    // each addition need not wait for the one before; the bounds hold for
    // any order of additions.
    __m512 low = _mm512_setzero_ps(), high = _mm512_setzero_ps();
    __m512 odd_low = _mm512_setzero_ps(), odd_high = _mm512_setzero_ps();
    for (std::int64_t b = 0; b < job.rows; ++b) {
      const std::int64_t l_at = b * job.left_stride;
      const std::int64_t s_at = (a + b) * job.strip_stride + k0;
      std::int64_t t = 0;
      if (wide) {
        const auto add = [&](std::int64_t at, __m512& to_low, __m512& to_high) {
          __m512i q_low, q_high;
          Squares32(job, l_at + at, s_at + at, q_low, q_high);
          to_low = _mm512_add_ps(to_low, Root(Float(q_low)));
          to_high = _mm512_add_ps(to_high, Root(Float(q_high)));
        };
        for (; t + 2 <= job.cols; t += 2) {
          add(t, low, high);
          add(t + 1, odd_low, odd_high);
        }
        if (t < job.cols) add(t, low, high);
      } else {
        const auto add = [&](std::int64_t at, __m512& to) {
          to = _mm512_add_ps(to, Root(Float(Squares16(job, l_at + at, s_at + at))));
        };
        for (; t + 2 <= job.cols; t += 2) {
          add(t, low);
          add(t + 1, odd_low);
        }
        if (t < job.cols) add(t, low);
      }
    }
    low = _mm512_add_ps(low, odd_low);
    high = _mm512_add_ps(high, odd_high);
    float sums[2][16];
    _mm512_storeu_ps(sums[0], low);
    _mm512_storeu_ps(sums[1], high);
    if (!wide) {
      for (int i = 0; i < 16; ++i) lanes[i] = sums[0][(i / 8) * 4 + (i % 8 / 4) * 8 + i % 4];
      return 16;
    }
    for (int j = 0; j < 4; ++j) {
      for (int i = 0; i < 8; ++i) lanes[8 * j + i] = sums[i / 4][4 * j + i % 4];
    }
    return 32;
  }
};

struct Avx512 : RootLanes {
  using D = __m512d;
  static constexpr std::int64_t kLanes = 8;
  static D Load(const double* p) { return _mm512_loadu_pd(p); }
  static void Store(double* p, D v) { _mm512_storeu_pd(p, v); }
  static D Broadcast(double v) { return _mm512_set1_pd(v); }
  static D Add(D a, D b) { return _mm512_add_pd(a, b); }
  // left - strip[l] for each lane l, whole numbers made doubles.
  static D Difference(std::int16_t left, const std::int16_t* strip) {
    const __m256i s =
        _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(strip)));
    // Masked with every lane on, as Sqrt below.
    return _mm512_mask_cvtepi32_pd(_mm512_setzero_pd(), 0xFF,
                                   _mm256_sub_epi32(_mm256_set1_epi32(left), s));
  }
  // left[l] - strip[l] for each lane l, whole numbers made doubles.
  static D Differences(const std::int16_t* left, const std::int16_t* strip) {
    const __m256i l =
        _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(left)));
    const __m256i s =
        _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(strip)));
    return _mm512_mask_cvtepi32_pd(_mm512_setzero_pd(), 0xFF, _mm256_sub_epi32(l, s));
  }
  static D Mul(D a, D b) { return _mm512_mul_pd(a, b); }
  // Masked with every lane on: the same instruction, without the unmasked
  // form's undefined pass-through operand that GCC 12 warns about.
  static D Sqrt(D a) { return _mm512_mask_sqrt_pd(a, 0xFF, a); }
  static bool AllGreater(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_GT_OQ) == 0xFF; }
  using W = __m512i;
  static constexpr std::int64_t kWideLanes = 32;
  static W Load16(const std::int16_t* p) { return _mm512_loadu_si512(p); }
  static void Store16(std::int16_t* p, W v) { _mm512_storeu_si512(p, v); }
  static W Broadcast16(std::int16_t v) { return _mm512_set1_epi16(v); }
  static W Add16(W a, W b) { return _mm512_add_epi16(a, b); }
  static W AddSaturated16(W a, W b) { return _mm512_adds_epi16(a, b); }
  static W Sub16(W a, W b) { return _mm512_sub_epi16(a, b); }
  static W Abs16(W a) { return _mm512_abs_epi16(a); }
  static bool AllAtLeast16(W a, W b) { return _mm512_cmpge_epi16_mask(a, b) == 0xFFFFFFFF; }
  // For each lane k, |quad's byte j - strip[k + j]| added over j = 0 ... 3.
  // The 128-bit lane l holds the 16 bytes from strip + 8 l, and the double
  // block instruction takes the sliding quadruplets of dwords 0, 1 and 1, 2
  // in each: candidates 8 l ... 8 l + 7.
  static W QuadDifferences(const std::uint8_t* strip, std::uint32_t quad) {
    // Masked with every lane on, as Sqrt below.
    const __m512i bytes = _mm512_loadu_si512(strip);
    const __m512i windows = _mm512_mask_permutexvar_epi64(
        bytes, 0xFF, _mm512_setr_epi64(0, 1, 1, 2, 2, 3, 3, 4), bytes);
    return _mm512_dbsad_epu8(_mm512_set1_epi32(static_cast<int>(quad)), windows, 0x94);
  }
  // For each lane k, |left - strip[k]|.
  static W ByteDifference(std::uint8_t left, const std::uint8_t* strip) {
    const __m512i s =
        _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(strip)));
    return _mm512_abs_epi16(_mm512_sub_epi16(_mm512_set1_epi16(left), s));
  }
};

}  // namespace

void SumAbsoluteDifferencesAvx512(const ScoreJob& job, std::int64_t from_row, std::int64_t to_row,
                                  std::int32_t stop, std::int16_t* sums) {
  SumAbsoluteDifferencesWith<Avx512>(job, from_row, to_row, stop, sums);
}

void ScoreCandidatesAvx512(const ScoreJob& job) { ScoreCandidatesWith<Avx512>(job); }

void BoundCandidatesAvx512(const ScoreJob& job, double* lower, double* upper) {
  BoundCandidatesWith<Avx512>(job, lower, upper);
}

}  // namespace matching
