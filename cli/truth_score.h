#pragma once

#include <cstdint>
#include <string>

#include "cli/pfm.h"

namespace cli {

// How far a map's disparities lie from a ground truth of the same size. Only
// pixels whose truth is finite count. A pixel where the map has no estimate
// (no candidate was accepted, infinity) counts as bad, whatever the
// threshold, and stays out of the mean error, which it would make infinite.
struct TruthScore {
  std::int64_t scored = 0;       // pixels with a finite truth
  std::int64_t bad = 0;          // of those, error above the threshold or no estimate
  std::int64_t no_estimate = 0;  // of those, without an estimate
  double error_sum = 0;          // absolute errors of the others, added row by row

  double BadShare() const { return double(bad) / double(scored); }
  double MeanAbsoluteError() const { return error_sum / double(scored - no_estimate); }
};

// Both fields must have the same size.
TruthScore ScoreAgainstTruth(const DisparityField& estimate, const DisparityField& truth,
                             double bad_threshold);

// The lines the tool prints, e.g.
//   bad pixels (error above 2 px): 12.345%
//   mean absolute error: 1.2345 px
//   pixels scored: 1000 (20 without an estimate)
// A share or mean over no pixels reads "n/a".
std::string FormatTruthScore(const TruthScore& score, double bad_threshold);

}  // namespace cli
