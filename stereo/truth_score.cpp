/*
 * Scores an estimated disparity field against a truth, pixel by pixel. ScoreRegions skips unknown
 * truths and mask-invalid pixels and feeds the rest through Add into one or two TruthScore
 * counters, which the accessors and FormatTruthScore turn into shares and averages.
 */
#include "stereo/truth_score.h"

#include <cmath>
#include <cstdio>

namespace stereo {
namespace {

void Add(TruthScore& score, double e, double t, double bad_threshold) {
  ++score.scored;
  // A NaN estimate is not finite either, so it counts like an infinite one.
  if (!std::isfinite(e)) {
    ++score.no_estimate;
    ++score.bad;
    for (std::int64_t& bad : score.bad_at) ++bad;
    return;
  }
  const double error = std::fabs(e - t);
  // The comparison is strict, so an error exactly at a threshold is not bad: an error of 2 is fine
  // at threshold 2.
  if (error > bad_threshold) ++score.bad;
  for (std::size_t k = 0; k < kBadThresholds.size(); ++k) {
    if (error > kBadThresholds[k]) ++score.bad_at[k];
  }
  score.error_sum += error;
  score.squared_error_sum += error * error;
}

}  // namespace

double TruthScore::RootMeanSquareError() const {
  // With no estimated pixel this is 0/0, which is NaN; FiguresOf checks scored > no_estimate
  // before calling it.
  return std::sqrt(squared_error_sum / double(scored - no_estimate));
}

RegionScores ScoreRegions(const DisparityField& estimate, const DisparityField& truth,
                          const Mask* mask, double bad_threshold) {
  RegionScores scores;
  if (mask) scores.non_occluded.emplace();
  for (std::size_t k = 0; k < truth.values.size(); ++k) {
    const double t = truth.values[k];
    if (!std::isfinite(t)) continue;
    const double e = estimate.values[k];
    if (mask) {
      // Invalid pixels leave both regions. Other values, such as 128 in the tests, count in all
      // only.
      if (mask->values[k] == kMaskInvalid) continue;
      if (mask->values[k] == kMaskNonOccluded) Add(*scores.non_occluded, e, t, bad_threshold);
    }
    Add(scores.all, e, t, bad_threshold);
  }
  return scores;
}

TruthScore ScoreAgainstTruth(const DisparityField& estimate, const DisparityField& truth,
                             double bad_threshold) {
  return ScoreRegions(estimate, truth, nullptr, bad_threshold).all;
}

std::string FormatTruthScore(const TruthScore& score, double bad_threshold) {
  char line[160];
  std::string text;
  std::snprintf(line, sizeof line, "bad pixels (error above %g px): ", bad_threshold);
  text += line;
  if (score.scored > 0) {
    std::snprintf(line, sizeof line, "%.3f%%\n", 100 * score.BadShare());
  } else {
    std::snprintf(line, sizeof line, "n/a\n");
  }
  text += line;
  // This guard keeps a zero divisor out: when every scored pixel lacks an estimate, the mean reads
  // n/a.
  if (score.scored > score.no_estimate) {
    std::snprintf(line, sizeof line, "mean absolute error: %.4f px\n", score.MeanAbsoluteError());
  } else {
    std::snprintf(line, sizeof line, "mean absolute error: n/a\n");
  }
  text += line;
  std::snprintf(line, sizeof line, "pixels scored: %lld (%lld without an estimate)\n",
                static_cast<long long>(score.scored), static_cast<long long>(score.no_estimate));
  return text + line;
}

}  // namespace stereo
