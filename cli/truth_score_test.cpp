/*
 * Checks which pixels are scored, that missing estimates count as bad, the exact printed lines,
 * and the n/a cases.
 */
#include "cli/truth_score.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cli {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

TEST(TruthScore, CountsOnlyFiniteTruthAndTreatsMissingEstimatesAsBad) {
  // Errors 0, 2 (not above the threshold), 2.5 (above), no estimate, and
  // three pixels whose truth is unknown.
  const DisparityField estimate{7, 1, {3, 5, 0.5f, kInf, 9, 9, kInf}};
  // The last three truths are infinite or NaN, so only the first four pixels are scored.
  const DisparityField truth{7, 1, {3, 3, 3, 3, kInf, kNan, -kInf}};
  const TruthScore score = ScoreAgainstTruth(estimate, truth, 2.0);
  EXPECT_EQ(score.scored, 4);
  EXPECT_EQ(score.bad, 2);
  EXPECT_EQ(score.no_estimate, 1);
  EXPECT_DOUBLE_EQ(score.BadShare(), 0.5);
  // Errors 0 + 2 + 2.5 = 4.5, over the 3 pixels that have an estimate.
  EXPECT_DOUBLE_EQ(score.MeanAbsoluteError(), 4.5 / 3);
  EXPECT_EQ(FormatTruthScore(score, 2.0),
            "bad pixels (error above 2 px): 50.000%\n"
            "mean absolute error: 1.5000 px\n"
            "pixels scored: 4 (1 without an estimate)\n");

  // At 0.25, errors 2 and 2.5 and the missing estimate are all bad, giving 3.
  EXPECT_EQ(ScoreAgainstTruth(estimate, truth, 0.25).bad, 3);
}

TEST(TruthScore, SaysNotApplicableOverNoPixels) {
  const DisparityField estimate{2, 1, {kInf, 1}};
  // Neither truth is finite, so nothing is scored and both figures read n/a.
  EXPECT_EQ(FormatTruthScore(ScoreAgainstTruth(estimate, {2, 1, {kInf, kNan}}, 1), 1),
            "bad pixels (error above 1 px): n/a\n"
            "mean absolute error: n/a\n"
            "pixels scored: 0 (0 without an estimate)\n");
  // Only the first pixel is scored and it has no estimate: 100% bad, and the mean has no pixels.
  EXPECT_EQ(FormatTruthScore(ScoreAgainstTruth(estimate, {2, 1, {4, kInf}}, 1.5), 1.5),
            "bad pixels (error above 1.5 px): 100.000%\n"
            "mean absolute error: n/a\n"
            "pixels scored: 1 (1 without an estimate)\n");
}

}  // namespace
}  // namespace cli
