// Built with -mavx2; called only on machines that have it.
#include <immintrin.h>

#include "matching/score_kernel_body.h"

namespace matching {
namespace {

// Eight single-precision lanes for the bounds.
struct AvxFloat {
  using F = __m256;
  static constexpr std::int64_t kFloatLanes = 8;
  // The approximate reciprocal root is within 1.5 * 2^-12 of the exact one
  // (Intel's and AMD's manuals); its product with the square adds a rounding.
  static constexpr double kRootError = 0x1p-10;
  static F FloatZero() { return _mm256_setzero_ps(); }
  // left - strip[l] for each lane l, whole numbers made single precision.
  static F FloatDifference(std::int16_t left, const std::int16_t* strip) {
    const __m256i s =
        _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(strip)));
    return _mm256_cvtepi32_ps(_mm256_sub_epi32(_mm256_set1_epi32(left), s));
  }
  static F FloatAdd(F a, F b) { return _mm256_add_ps(a, b); }
  static F FloatMul(F a, F b) { return _mm256_mul_ps(a, b); }
  // a times the approximate reciprocal root of a, which is 0 for a = 0 (the
  // reciprocal is taken of at least 1, and whole squares are 0 or at least 1).
  static F FloatRoot(F a) {
    return _mm256_mul_ps(a, _mm256_rsqrt_ps(_mm256_max_ps(a, _mm256_set1_ps(1.0f))));
  }
  static void FloatStore(float* p, F v) { _mm256_storeu_ps(p, v); }
};

struct Avx2 : AvxFloat {
  using D = __m256d;
  static constexpr std::int64_t kLanes = 4;
  static D Load(const double* p) { return _mm256_loadu_pd(p); }
  static void Store(double* p, D v) { _mm256_storeu_pd(p, v); }
  static D Broadcast(double v) { return _mm256_set1_pd(v); }
  static D Add(D a, D b) { return _mm256_add_pd(a, b); }
  // left - strip[l] for each lane l, whole numbers made doubles.
  static D Difference(std::int16_t left, const std::int16_t* strip) {
    const __m128i s = _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(strip)));
    return _mm256_cvtepi32_pd(_mm_sub_epi32(_mm_set1_epi32(left), s));
  }
  // left[l] - strip[l] for each lane l, whole numbers made doubles.
  static D Differences(const std::int16_t* left, const std::int16_t* strip) {
    const __m128i l = _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(left)));
    const __m128i s = _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(strip)));
    return _mm256_cvtepi32_pd(_mm_sub_epi32(l, s));
  }
  static D Mul(D a, D b) { return _mm256_mul_pd(a, b); }
  static D Sqrt(D a) { return _mm256_sqrt_pd(a); }
  static bool AllGreater(D a, D b) {
    return _mm256_movemask_pd(_mm256_cmp_pd(a, b, _CMP_GT_OQ)) == 0xF;
  }
  using RootSums = FloatRootSums<Avx2>;
  using W = __m256i;
  static constexpr std::int64_t kWideLanes = 16;
  static W Load16(const std::int16_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const W*>(p));
  }
  static void Store16(std::int16_t* p, W v) { _mm256_storeu_si256(reinterpret_cast<W*>(p), v); }
  static W Broadcast16(std::int16_t v) { return _mm256_set1_epi16(v); }
  static W Add16(W a, W b) { return _mm256_add_epi16(a, b); }
  static W AddSaturated16(W a, W b) { return _mm256_adds_epi16(a, b); }
  static W Sub16(W a, W b) { return _mm256_sub_epi16(a, b); }
  static W Abs16(W a) { return _mm256_abs_epi16(a); }
  static bool AllAtLeast16(W a, W b) { return _mm256_movemask_epi8(_mm256_cmpgt_epi16(b, a)) == 0; }
  // For each lane k, |quad's byte j - strip[k + j]| added over j = 0 ... 3:
  // eight sliding quadruplets per 128-bit lane, the second lane from strip + 8.
  static W QuadDifferences(const std::uint8_t* strip, std::uint32_t quad) {
    const __m256i windows = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(strip))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(strip + 8)), 1);
    return _mm256_mpsadbw_epu8(windows, _mm256_set1_epi32(static_cast<int>(quad)), 0);
  }
  // For each lane k, |left - strip[k]|.
  static W ByteDifference(std::uint8_t left, const std::uint8_t* strip) {
    const __m256i s =
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(strip)));
    return _mm256_abs_epi16(_mm256_sub_epi16(_mm256_set1_epi16(left), s));
  }
};

}  // namespace

void SumAbsoluteDifferencesAvx2(const ScoreJob& job, std::int64_t from_row, std::int64_t to_row,
                                std::int32_t stop, std::int16_t* sums) {
  SumAbsoluteDifferencesWith<Avx2>(job, from_row, to_row, stop, sums);
}

void ScoreCandidatesAvx2(const ScoreJob& job) { ScoreCandidatesWith<Avx2>(job); }

void BoundCandidatesAvx2(const ScoreJob& job, double* lower, double* upper) {
  BoundCandidatesWith<Avx2>(job, lower, upper);
}

}  // namespace matching
