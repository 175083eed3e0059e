// Built with -mavx512f -mavx512bw; called only on machines that have both.
#include <immintrin.h>

#include "matching/score_kernel_avx_float.h"
#include "matching/score_kernel_body.h"

namespace matching {
namespace {

struct Avx512 : AvxFloat {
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
