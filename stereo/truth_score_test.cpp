/*
 * Checks which pixels count, the thresholds, both regions and the printed lines, all on one-row
 * fields whose errors are traced by hand.
 */
#include "stereo/truth_score.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace stereo {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

TEST(TruthScore, CountsOnlyFiniteTruthAndTreatsMissingEstimatesAsBad) {
  // Errors 0, 2 (not above the threshold), 2.5 (above), no estimate, and
  // three pixels whose truth is unknown.
  const DisparityField estimate{7, 1, {3, 5, 0.5f, kInf, 9, 9, kInf}};
  // Pixels 0 to 3 are scored, with errors 0, 2, 2.5 and no estimate. At threshold 2 only 2.5 and
  // the missing pixel are bad, and the mean is (0+2+2.5)/3 = 1.5.
  const DisparityField truth{7, 1, {3, 3, 3, 3, kInf, kNan, -kInf}};
  const TruthScore score = ScoreAgainstTruth(estimate, truth, 2.0);
  EXPECT_EQ(score.scored, 4);
  EXPECT_EQ(score.bad, 2);
  EXPECT_EQ(score.no_estimate, 1);
  EXPECT_DOUBLE_EQ(score.BadShare(), 0.5);
  EXPECT_DOUBLE_EQ(score.MeanAbsoluteError(), 4.5 / 3);
  EXPECT_EQ(FormatTruthScore(score, 2.0),
            "bad pixels (error above 2 px): 50.000%\n"
            "mean absolute error: 1.5000 px\n"
            "pixels scored: 4 (1 without an estimate)\n");

  // At 0.25 the error of 2 turns bad too, giving 3.
  EXPECT_EQ(ScoreAgainstTruth(estimate, truth, 0.25).bad, 3);
}

TEST(TruthScore, SaysNotApplicableOverNoPixels) {
  const DisparityField estimate{2, 1, {kInf, 1}};
  EXPECT_EQ(FormatTruthScore(ScoreAgainstTruth(estimate, {2, 1, {kInf, kNan}}, 1), 1),
            "bad pixels (error above 1 px): n/a\n"
            "mean absolute error: n/a\n"
            "pixels scored: 0 (0 without an estimate)\n");
  // The one known truth has no estimate, so it is 100% bad, but the mean has no divisor and reads
  // n/a.
  EXPECT_EQ(FormatTruthScore(ScoreAgainstTruth(estimate, {2, 1, {4, kInf}}, 1.5), 1.5),
            "bad pixels (error above 1.5 px): 100.000%\n"
            "mean absolute error: n/a\n"
            "pixels scored: 1 (1 without an estimate)\n");
}

TEST(TruthScore, GivesEveryFigureOverBothRegions) {
  // Errors 0.5 (not above 0.5), 1 (above 0.5), 3 (above 2), 5 (above 4), no
  // estimate, an unknown truth, and one pixel the mask calls invalid.
  const DisparityField estimate{7, 1, {1.5f, 2, 6, 0, kInf, 4, 9}};
  // Pixels 0, 1 and 4 are non-occluded and 2 and 3 occluded; 5 has no truth and 6 is invalid. So
  // all scores 5 pixels, and the non-occluded region scores 3: errors 0.5 and 1 plus the missing
  // one.
  const DisparityField truth{7, 1, {1, 1, 3, 5, 2, kInf, 1}};
  const Mask mask{7, 1, {255, 255, 128, 128, 255, 255, 0}};
  const RegionScores scores = ScoreRegions(estimate, truth, &mask, 2.0);

  const TruthScore& all = scores.all;
  EXPECT_EQ(all.scored, 5);
  EXPECT_EQ(all.no_estimate, 1);
  EXPECT_EQ(all.bad, 3);  // 3, 5 and the missing one
  // Above 0.5 are 1, 3, 5 and the missing pixel; above 1 and above 2 are 3, 5 and the missing one;
  // above 4 are 5 and the missing one.
  EXPECT_EQ(all.bad_at, (std::array<std::int64_t, 4>{4, 3, 3, 2}));
  EXPECT_DOUBLE_EQ(all.MeanAbsoluteError(), (0.5 + 1 + 3 + 5) / 4);
  EXPECT_DOUBLE_EQ(all.RootMeanSquareError(), std::sqrt((0.25 + 1 + 9 + 25) / 4));
  EXPECT_DOUBLE_EQ(all.BadShareAt(0), 0.8);

  ASSERT_TRUE(scores.non_occluded.has_value());
  const TruthScore& nocc = *scores.non_occluded;
  EXPECT_EQ(nocc.scored, 3);
  EXPECT_EQ(nocc.no_estimate, 1);
  EXPECT_EQ(nocc.bad_at, (std::array<std::int64_t, 4>{2, 1, 1, 1}));
  EXPECT_DOUBLE_EQ(nocc.MeanAbsoluteError(), 0.75);
  EXPECT_DOUBLE_EQ(nocc.RootMeanSquareError(), std::sqrt(1.25 / 2));

  // Without a mask, every finite truth counts and there is no second region.
  const RegionScores unmasked = ScoreRegions(estimate, truth, nullptr, 2.0);
  // Without a mask the invalid pixel, with an error of 8, counts as well.
  EXPECT_EQ(unmasked.all.scored, 6);
  EXPECT_FALSE(unmasked.non_occluded.has_value());
}

}  // namespace
}  // namespace stereo
