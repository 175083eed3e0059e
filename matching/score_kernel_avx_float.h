#pragma once

// Eight single-precision lanes with AVX, for the bounds of both x86 scorers.
// Included only by their files, each built for its own instruction set; the
// unnamed namespace keeps each copy to its own file.

#include <immintrin.h>

#include <cstdint>

namespace matching {
namespace {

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

}  // namespace
}  // namespace matching
