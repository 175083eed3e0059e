/*
 * Scores an estimated disparity field against a truth of the same size, then formats the result as
 * the tool's three lines of text.
 */
#include "cli/truth_score.h"

#include <cmath>
#include <cstdio>

namespace cli {

TruthScore ScoreAgainstTruth(const DisparityField& estimate, const DisparityField& truth,
                             double bad_threshold) {
  TruthScore score;
  // Both fields are indexed by the same k, which relies on the sizes matching.
  for (std::size_t k = 0; k < truth.values.size(); ++k) {
    const double t = truth.values[k];
    // NaN and infinite truths are skipped entirely; they add to no count.
    if (!std::isfinite(t)) continue;
    ++score.scored;
    const double e = estimate.values[k];
    if (!std::isfinite(e)) {
      ++score.no_estimate;
      ++score.bad;
      continue;
    }
    const double error = std::fabs(e - t);
    // Strictly above the threshold: an error of exactly 2 at threshold 2 is not bad.
    if (error > bad_threshold) ++score.bad;
    score.error_sum += error;
  }
  return score;
}

std::string FormatTruthScore(const TruthScore& score, double bad_threshold) {
  char line[160];
  std::string text;
  std::snprintf(line, sizeof line, "bad pixels (error above %g px): ", bad_threshold);
  text += line;
  // With nothing scored, BadShare would be 0/0, so the line reads n/a.
  if (score.scored > 0) {
    std::snprintf(line, sizeof line, "%.3f%%\n", 100 * score.BadShare());
  } else {
    std::snprintf(line, sizeof line, "n/a\n");
  }
  text += line;
  // The mean divides by the scored pixels that have an estimate, so it reads n/a when every scored
  // pixel lacks one.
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

}  // namespace cli
