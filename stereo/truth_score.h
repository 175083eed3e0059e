#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "stereo/disparity_field.h"
#include "stereo/mask.h"

namespace stereo {

// The thresholds of the score table: a pixel off by more than one is bad at it.
constexpr std::array<double, 4> kBadThresholds = {0.5, 1, 2, 4};

// How far a map's disparities lie from a ground truth of the same size. Only
// pixels whose truth is finite count. A pixel where the map has no estimate
// (no candidate was accepted, infinity) counts as bad, whatever the
// threshold, and stays out of the error averages, which it would make infinite.
struct TruthScore {
  std::int64_t scored = 0;       // pixels with a finite truth
  std::int64_t bad = 0;          // of those, error above the threshold asked for or no estimate
  std::int64_t no_estimate = 0;  // of those, without an estimate
  double error_sum = 0;          // absolute errors of the others, added row by row
  std::array<std::int64_t, kBadThresholds.size()> bad_at{};  // as `bad`, at each of kBadThresholds
  double squared_error_sum = 0;                              // squared errors, added likewise

  double BadShare() const { return double(bad) / double(scored); }
  double BadShareAt(std::size_t k) const { return double(bad_at[k]) / double(scored); }
  double MeanAbsoluteError() const { return error_sum / double(scored - no_estimate); }
  double RootMeanSquareError() const;
};

// A map's scores over every pixel with a valid truth and, when a mask is
// given, over the non-occluded ones (mask 255). Pixels the mask marks as
// invalid (0) count in neither.
struct RegionScores {
  TruthScore all;
  std::optional<TruthScore> non_occluded;
};

// Both fields, and the mask when there is one, must have the same size.
RegionScores ScoreRegions(const DisparityField& estimate, const DisparityField& truth,
                          const Mask* mask, double bad_threshold);

// Every pixel with a finite truth.
TruthScore ScoreAgainstTruth(const DisparityField& estimate, const DisparityField& truth,
                             double bad_threshold);

// The lines the tool prints, e.g.
//   bad pixels (error above 2 px): 12.345%
//   mean absolute error: 1.2345 px
//   pixels scored: 1000 (20 without an estimate)
// A share or mean over no pixels reads "n/a".
std::string FormatTruthScore(const TruthScore& score, double bad_threshold);

}  // namespace stereo
