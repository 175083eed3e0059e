/*
 * Measures square-root throughput by running eight independent chains of root-and-add for 2^20
 * rounds, in scalar code or in vectors of 4 (AVX2) or 8 (AVX-512) doubles. Each kernel returns how
 * many roots it took, and SecondsPerSqrt divides the fastest of seven timed runs by that count. A
 * sum goes into g_sink so the compiler must keep the work.
 */
#include "bench/sqrt_throughput.h"

#include <cmath>

#include "bench/stopwatch.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace bench {
namespace {

constexpr long kRounds = 1 << 20;
constexpr int kChains = 8;  // independent square roots in flight

// A volatile store cannot be dropped, so the sums that feed it must be computed.
volatile double g_sink;

double Scalar() {
  double x[kChains], acc[kChains] = {};
  for (int c = 0; c < kChains; ++c) x[c] = 1000.0 + c;
  for (long r = 0; r < kRounds; ++r) {
    for (int c = 0; c < kChains; ++c) {
      acc[c] += std::sqrt(x[c]);
      // x changes every round, so a root cannot be taken once and reused across rounds.
      x[c] += 1.0;
    }
  }
  double sum = 0;
  for (double a : acc) sum += a;
  g_sink = sum;
  // 1,048,576 rounds times 8 chains is 8,388,608 roots.
  return 1.0 * kRounds * kChains;
}

#if defined(__x86_64__)
// The target attribute lets this one function use AVX2 instructions without building the whole
// file for them.
__attribute__((target("avx2"))) double Avx2() {
  __m256d x[kChains], acc[kChains];
  for (int c = 0; c < kChains; ++c) {
    x[c] = _mm256_set_pd(1000 + c, 2000 + c, 3000 + c, 4000 + c);
    acc[c] = _mm256_setzero_pd();
  }
  const __m256d one = _mm256_set1_pd(1.0);
  for (long r = 0; r < kRounds; ++r) {
    for (int c = 0; c < kChains; ++c) {
      acc[c] = _mm256_add_pd(acc[c], _mm256_sqrt_pd(x[c]));
      x[c] = _mm256_add_pd(x[c], one);
    }
  }
  double lanes[4];
  _mm256_storeu_pd(lanes, acc[0]);
  g_sink = lanes[0];
  return 4.0 * kRounds * kChains;
}

__attribute__((target("avx512f"))) double Avx512() {
  __m512d x[kChains], acc[kChains];
  for (int c = 0; c < kChains; ++c) {
    x[c] = _mm512_set_pd(1000 + c, 2000 + c, 3000 + c, 4000 + c, 5000 + c, 6000 + c, 7000 + c,
                         8000 + c);
    acc[c] = _mm512_setzero_pd();
  }
  const __m512d one = _mm512_set1_pd(1.0);
  for (long r = 0; r < kRounds; ++r) {
    for (int c = 0; c < kChains; ++c) {
      // Mask 0xFF selects all eight lanes, so every lane gets the root of x and none keeps the
      // source value.
      acc[c] = _mm512_add_pd(acc[c], _mm512_mask_sqrt_pd(x[c], 0xFF, x[c]));
      x[c] = _mm512_add_pd(x[c], one);
    }
  }
  double lanes[8];
  _mm512_storeu_pd(lanes, acc[0]);
  g_sink = lanes[0];
  // 8 lanes times 8 chains times 2^20 rounds is 67,108,864 roots.
  return 8.0 * kRounds * kChains;
}
#endif

}  // namespace

Times SecondsPerSqrt(matching::VectorUnit unit) {
  // Scalar is the default, and the only kernel on builds that are not x86_64, whatever unit is
  // asked for.
  double (*run)() = Scalar;
#if defined(__x86_64__)
  if (unit == matching::VectorUnit::kAvx2) run = Avx2;
  if (unit == matching::VectorUnit::kAvx512) run = Avx512;
#endif
  double roots = 0;
  const Times t = FastestTimes(7, [&] { roots = run(); });
  // Both times are divided by the roots of one run: 0.02 s for 8,388,608 roots is about 2.4 ns per
  // root.
  return {t.wall / roots, t.cpu / roots};
}

}  // namespace bench
