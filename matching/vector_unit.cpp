/*
 * Picks which instruction-set version of the score kernels runs and sends the three kernel entry
 * points to it. On first use the choice is the widest unit this processor supports: AVX-512, then
 * AVX2, else the portable code. UseVectorUnit may replace the choice, but only with a unit that
 * VectorUnitAvailable accepts. Every dispatch reads the choice at call time, so a change affects
 * only later calls. When SDM_X86_KERNELS is not defined, only the portable unit counts as
 * available and every dispatch goes to it.
 */
#include <atomic>
#include <stdexcept>

#include "matching/fast_matching.h"
#include "matching/score_kernel.h"

namespace matching {
namespace {

VectorUnit Widest() {
  for (VectorUnit unit : {VectorUnit::kAvx512, VectorUnit::kAvx2}) {
    if (VectorUnitAvailable(unit)) return unit;
  }
  return VectorUnit::kPortable;
}

std::atomic<VectorUnit>& Current() {
  // A function-local static is initialised once, on the first call from any thread, so the
  // processor is probed only then.
  static std::atomic<VectorUnit> unit{Widest()};
  return unit;
}

}  // namespace

bool VectorUnitAvailable(VectorUnit unit) {
  switch (unit) {
    case VectorUnit::kPortable:
      return true;
#if defined(SDM_X86_KERNELS)
    case VectorUnit::kAvx2:
      return __builtin_cpu_supports("avx2");
    case VectorUnit::kAvx512:
      // The AVX-512 kernels need both the foundation and the byte-and-word instruction subsets.
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#endif
    default:
      return false;
  }
}

VectorUnit CurrentVectorUnit() { return Current().load(std::memory_order_relaxed); }

void UseVectorUnit(VectorUnit unit) {
  // An unavailable unit throws and leaves the current choice as it was.
  if (!VectorUnitAvailable(unit)) throw std::invalid_argument("vector unit not available here");
  Current().store(unit, std::memory_order_relaxed);
}

const char* VectorUnitName(VectorUnit unit) {
  switch (unit) {
    case VectorUnit::kAvx512:
      return "AVX-512";
    case VectorUnit::kAvx2:
      return "AVX2";
    case VectorUnit::kPortable:
      break;
  }
  return "portable";
}

void SumAbsoluteDifferences(const ScoreJob& job, std::int64_t from_row, std::int64_t to_row,
                            std::int32_t stop, std::int16_t* sums) {
  switch (CurrentVectorUnit()) {
#if defined(SDM_X86_KERNELS)
    case VectorUnit::kAvx512:
      return SumAbsoluteDifferencesAvx512(job, from_row, to_row, stop, sums);
    case VectorUnit::kAvx2:
      return SumAbsoluteDifferencesAvx2(job, from_row, to_row, stop, sums);
#endif
    default:
      return SumAbsoluteDifferencesPortable(job, from_row, to_row, stop, sums);
  }
}

void ScoreCandidates(const ScoreJob& job) {
  switch (CurrentVectorUnit()) {
#if defined(SDM_X86_KERNELS)
    case VectorUnit::kAvx512:
      return ScoreCandidatesAvx512(job);
    case VectorUnit::kAvx2:
      return ScoreCandidatesAvx2(job);
#endif
    default:
      return ScoreCandidatesPortable(job);
  }
}

void BoundCandidates(const ScoreJob& job, double* lower, double* upper) {
  switch (CurrentVectorUnit()) {
#if defined(SDM_X86_KERNELS)
    case VectorUnit::kAvx512:
      return BoundCandidatesAvx512(job, lower, upper);
    case VectorUnit::kAvx2:
      return BoundCandidatesAvx2(job, lower, upper);
#endif
    default:
      return BoundCandidatesPortable(job, lower, upper);
  }
}

}  // namespace matching
