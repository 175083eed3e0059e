#include <cmath>

#include "matching/score_kernel_body.h"

namespace matching {
namespace {

// One lane in plain C++: the scorer for every machine.
struct Scalar {
  using D = double;
  static constexpr std::int64_t kLanes = 1;
  static D Load(const double* p) { return *p; }
  static void Store(double* p, D v) { *p = v; }
  static D Broadcast(double v) { return v; }
  static D Add(D a, D b) { return a + b; }
  static D Sub(D a, D b) { return a - b; }
  static D Abs(D a) { return std::fabs(a); }
  static D Mul(D a, D b) { return a * b; }
  static D Sqrt(D a) { return std::sqrt(a); }
  static bool AllGreater(D a, D b) { return a > b; }
};

}  // namespace

void SumAbsoluteDifferencesPortable(const ScoreJob& job, double* out) {
  SumAbsoluteDifferencesWith<Scalar>(job, out);
}

void ScoreCandidatesPortable(const ScoreJob& job) { ScoreCandidatesWith<Scalar>(job); }

}  // namespace matching
