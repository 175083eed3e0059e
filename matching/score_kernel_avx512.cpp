// Built with -mavx512f -mavx512bw; called only on machines that have both.
#include <immintrin.h>

#include "matching/score_kernel_body.h"

namespace matching {
namespace {

// Sixteen single-precision lanes for the bounds: a group and the next.
struct Float16Lanes {
  using F = __m512;
  static constexpr std::int64_t kFloatLanes = 16;
  // The approximate reciprocal root is within 2^-14 of the exact one (Intel's
  // manual); its product with the square adds a rounding.
  static constexpr double kRootError = 0x1p-12;
  static F FloatZero() { return _mm512_setzero_ps(); }
  // left - strip[l] for each lane l, whole numbers made single precision.
  static F FloatDifference(std::int16_t left, const std::int16_t* strip) {
    // Masked with every lane on, as Sqrt below.
    const __m512i s =
        _mm512_mask_cvtepi16_epi32(_mm512_setzero_si512(), 0xFFFF,
                                   _mm256_loadu_si256(reinterpret_cast<const __m256i*>(strip)));
    return _mm512_mask_cvtepi32_ps(_mm512_setzero_ps(), 0xFFFF,
                                   _mm512_sub_epi32(_mm512_set1_epi32(left), s));
  }
  static F FloatAdd(F a, F b) { return _mm512_add_ps(a, b); }
  static F FloatMul(F a, F b) { return _mm512_mul_ps(a, b); }
  // a times the approximate reciprocal root of a, which is 0 for a = 0 (the
  // reciprocal is taken of at least 1, and whole squares are 0 or at least 1).
  static F FloatRoot(F a) {
    const __m512 at_least_one =
        _mm512_mask_max_ps(_mm512_setzero_ps(), 0xFFFF, a, _mm512_set1_ps(1.0f));
    return _mm512_mul_ps(a, _mm512_mask_rsqrt14_ps(_mm512_setzero_ps(), 0xFFFF, at_least_one));
  }
  static void FloatStore(float* p, F v) { _mm512_storeu_ps(p, v); }
};

struct Avx512 : Float16Lanes {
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
