// Built with -mavx512f -mavx512bw; called only on machines that have both.
#include <immintrin.h>

#include <vector>

#include "matching/score_kernel_body.h"

namespace matching {
namespace {

// Rows of samples as 32-bit lanes for the squares: red and green as the low
// and high halves of one lane, blue in the low half of another beside 0, so
// that a multiply-add of a lane's differences with themselves gives
// dr^2 + dg^2 or db^2, for 16 samples in their own order.
struct PairedRows {
  std::vector<std::int32_t> red_green, blue;
  std::int64_t stride = 0;  // whole vectors of 32 per row

  // `rows` rows of `n` samples, from `at` on in the red, green and blue
  // planes of row stride `plane_stride`, each row held `width` >= n wide, the
  // values past the samples at 0.
  void Pair(const std::int16_t* const* plane, std::int64_t at, std::int64_t plane_stride,
            std::int64_t rows, std::int64_t n, std::int64_t width) {
    stride = (width + 31) / 32 * 32;
    red_green.resize(static_cast<std::size_t>(rows * stride));
    blue.resize(static_cast<std::size_t>(rows * stride));
    // Lane j of `first` takes red j and green j, of `second` red and green 16 + j.
    const __m512i iota = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i first =
        _mm512_or_si512(iota, _mm512_slli_epi32(_mm512_add_epi32(iota, _mm512_set1_epi32(32)), 16));
    const __m512i second = _mm512_add_epi16(first, _mm512_set1_epi16(16));
    // Masked with every lane on, as Sqrt below.
    const __m256i none = _mm256_setzero_si256();
    // The plane pointers held apart from the stores, which could alias them.
    const std::int16_t* const red = plane[0] + at;
    const std::int16_t* const green = plane[1] + at;
    const std::int16_t* const blue_plane = plane[2] + at;
    for (std::int64_t row = 0; row < rows; ++row) {
      const std::int64_t from = row * plane_stride;
      std::int32_t* const rg = red_green.data() + row * stride;
      std::int32_t* const b = blue.data() + row * stride;
      for (std::int64_t i = 0; i < stride; i += 32) {
        const __mmask32 in = n - i >= 32 ? ~__mmask32{0}
                             : n > i     ? (__mmask32{1} << (n - i)) - 1
                                         : 0;
        const __m512i r = _mm512_maskz_loadu_epi16(in, red + from + i);
        const __m512i g = _mm512_maskz_loadu_epi16(in, green + from + i);
        const __m512i bl = _mm512_maskz_loadu_epi16(in, blue_plane + from + i);
        _mm512_storeu_si512(rg + i, _mm512_permutex2var_epi16(r, first, g));
        _mm512_storeu_si512(rg + i + 16, _mm512_permutex2var_epi16(r, second, g));
        _mm512_storeu_si512(b + i, _mm512_maskz_cvtepu16_epi32(
                                       0xFFFF, _mm512_mask_extracti64x4_epi64(none, 0xF, bl, 0)));
        _mm512_storeu_si512(
            b + i + 16,
            _mm512_maskz_cvtepu16_epi32(0xFFFF, _mm512_mask_extracti64x4_epi64(none, 0xF, bl, 1)));
      }
    }
  }
};

// Single-precision sums of approximate roots for the bounds, 16 or 32
// candidates side by side, from rows of paired samples: the differences and
// their squares in whole numbers, the roots in vectors of 16.
struct RootLanes {
  static constexpr std::int64_t kFloatLanes = 32;
  // The approximate reciprocal root and the approximate reciprocal of that
  // are each within 2^-14 of the exact values (Intel's manual).
  static constexpr double kRootError = 0x1p-12;
  // The root of a, approximately: the reciprocal of a's reciprocal root,
  // which is 0 for a = 0 (the reciprocal root of 0 is infinite, and the
  // reciprocal of that is 0). Masked with every lane on, as Sqrt below.
  static __m512 Root(__m512 a) {
    const __m512 none = _mm512_setzero_ps();
    return _mm512_mask_rcp14_ps(none, 0xFFFF, _mm512_mask_rsqrt14_ps(none, 0xFFFF, a));
  }
  // dr^2 + dg^2 + db^2 as a single-precision number (whole, below 2^20, so
  // exactly) for the 16 strip samples paired at `rg` and `b` against the
  // left sample paired as `left_rg` and `left_b`.
  static __m512 Squares(__m512i left_rg, __m512i left_b, const std::int32_t* rg,
                        const std::int32_t* b) {
    const __m512i d = _mm512_sub_epi16(left_rg, _mm512_loadu_si512(rg));
    const __m512i e = _mm512_sub_epi16(left_b, _mm512_loadu_si512(b));
    const __m512i q = _mm512_add_epi32(_mm512_madd_epi16(d, d), _mm512_madd_epi16(e, e));
    return _mm512_mask_cvtepi32_ps(_mm512_setzero_ps(), 0xFFFF, q);
  }
  // The sums of the listed groups' candidates, from the left block and the
  // part of the strip the groups cover paired once for all of them.
  class RootSums {
   public:
    explicit RootSums(const ScoreJob& job) : job_(job), left_(Kept(0)), strip_(Kept(1)) {
      if (job.groups == 0 || job.rows * job.cols > kMaxBoundedPairs) return;
      // Candidates [k_from_, k_end) are read, [k_from_, k_reach) summed.
      std::int64_t a_end = 0, k_end = 0, k_reach = 0;
      a_from_ = k_from_ = std::numeric_limits<std::int64_t>::max();
      for (std::int64_t g = 0; g < job.groups; ++g) {
        const std::int64_t a = job.order[g] / job.candidate_cols;
        const std::int64_t k = job.order[g] % job.candidate_cols;
        a_from_ = std::min(a_from_, a);
        a_end = std::max(a_end, a + 1);
        k_from_ = std::min(k_from_, k);
        k_end = std::max(k_end, std::min(k + kFloatLanes, job.candidate_cols));
        k_reach = std::max(k_reach, k + kFloatLanes);
      }
      left_.Pair(job.left, 0, job.left_stride, job.rows, job.cols, job.cols);
      strip_.Pair(job.strip, a_from_ * job.strip_stride + k_from_, job.strip_stride,
                  a_end - a_from_ + job.rows - 1, k_end - k_from_ + job.cols - 1,
                  k_reach - k_from_ + job.cols - 1);
    }

    // Candidates from (a, k0) on that this unit sums at once: 32 where most
    // groups need bounds and the row goes on past 16, else 16.
    std::int64_t operator()(std::int64_t a, std::int64_t k0, float* lanes) const {
      if (job_.bound_many && job_.candidate_cols - k0 > 16) {
        Sum<2>(a, k0, lanes);
        return 32;
      }
      Sum<1>(a, k0, lanes);
      return 16;
    }

   private:
    // The sums of kVectors vectors of 16 candidates from (a, k0) into
    // `lanes`. Two sums for each vector, of the even and of the odd columns,
    // so that each addition need not wait for the one before; the bounds hold
    // for any order of additions.
    template <int kVectors>
    void Sum(std::int64_t a, std::int64_t k0, float* lanes) const {
      __m512 even0 = _mm512_setzero_ps(), odd0 = even0, even1 = even0, odd1 = even0;
      for (std::int64_t b = 0; b < job_.rows; ++b) {
        const std::int64_t s_at = (a - a_from_ + b) * strip_.stride + k0 - k_from_;
        const std::int32_t* const left_rg = left_.red_green.data() + b * left_.stride;
        const std::int32_t* const left_b = left_.blue.data() + b * left_.stride;
        const std::int32_t* const rg = strip_.red_green.data() + s_at;
        const std::int32_t* const bl = strip_.blue.data() + s_at;
        const auto root = [&](std::int64_t t, int v) {
          return Root(Squares(_mm512_set1_epi32(left_rg[t]), _mm512_set1_epi32(left_b[t]),
                              rg + t + 16 * v, bl + t + 16 * v));
        };
        std::int64_t t = 0;
        for (; t + 2 <= job_.cols; t += 2) {
          even0 = _mm512_add_ps(even0, root(t, 0));
          odd0 = _mm512_add_ps(odd0, root(t + 1, 0));
          if constexpr (kVectors == 2) {
            even1 = _mm512_add_ps(even1, root(t, 1));
            odd1 = _mm512_add_ps(odd1, root(t + 1, 1));
          }
        }
        if (t < job_.cols) {
          even0 = _mm512_add_ps(even0, root(t, 0));
          if constexpr (kVectors == 2) even1 = _mm512_add_ps(even1, root(t, 1));
        }
      }
      _mm512_storeu_ps(lanes, _mm512_add_ps(even0, odd0));
      if constexpr (kVectors == 2) _mm512_storeu_ps(lanes + 16, _mm512_add_ps(even1, odd1));
    }

    // The thread's rows for the left block (0) or the strip (1), kept from
    // call to call to save allocating them again.
    static PairedRows& Kept(int which) {
      thread_local PairedRows kept[2];
      return kept[which];
    }

    const ScoreJob& job_;
    PairedRows& left_;
    PairedRows& strip_;
    std::int64_t a_from_ = 0, k_from_ = 0;  // where the paired strip starts
  };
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
