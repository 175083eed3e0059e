/*
 * Checks the table's exact text with and without a mask, and the averaging done by MeanOf.
 */
#include "stereo/score_table.h"

#include <gtest/gtest.h>

namespace stereo {
namespace {

TEST(ScoreTable, GivesARowPerSceneAndTheirMean) {
  TruthScore a;  // 4 pixels, one without an estimate, errors 1 and 3 and 0
  a.scored = 4;
  a.no_estimate = 1;
  a.bad_at = {3, 2, 2, 1};
  a.error_sum = 4;
  a.squared_error_sum = 10;
  // With all counts zero, FiguresOf leaves every figure empty. Jadeplant reads "n/a" throughout
  // and drops out of the mean, so the mean equals Adirondack's row.
  TruthScore none;  // a truth without a single known pixel
  const std::vector<ScoreRow> rows = {
      {"Adirondack", FiguresOf(a), FiguresOf(a)},
      {"Jadeplant", std::nullopt, FiguresOf(none)},
  };
  EXPECT_EQ(FormatScoreTable(rows),
            "             non-occluded pixels                             all pixels with a truth\n"
            "scene        bad0.5    bad1    bad2    bad4  avgerr     rms  bad0.5    bad1    bad2   "
            " bad4  avgerr     rms\n"
            "Adirondack    75.00   50.00   50.00   25.00   1.333   1.826   75.00   50.00   50.00   "
            "25.00   1.333   1.826\n"
            "Jadeplant       n/a     n/a     n/a     n/a     n/a     n/a     n/a     n/a     n/a   "
            "  n/a     n/a     n/a\n"
            "mean          75.00   50.00   50.00   25.00   1.333   1.826   75.00   50.00   50.00   "
            "25.00   1.333   1.826\n");
  // One pair without a mask: no mean row, no non-occluded columns.
  EXPECT_EQ(FormatScoreTable({{"left.jpg", std::nullopt, FiguresOf(a)}}),
            "           all pixels with a truth\n"
            "scene      bad0.5    bad1    bad2    bad4  avgerr     rms\n"
            "left.jpg    75.00   50.00   50.00   25.00   1.333   1.826\n");
  // The second score has scored 2, bad 0, no_estimate 0, error_sum 2, bad_at {2,0,0,0} and
  // squared_error_sum 2. That is bad0.5 of 100% and an error of 1, so the means are (75+100)/2 and
  // (4/3+1)/2.
  const ScoreFigures mean =
      MeanOf({FiguresOf(a), FiguresOf(TruthScore{2, 0, 0, 2, {2, 0, 0, 0}, 2})});
  EXPECT_DOUBLE_EQ(*mean.bad_percent[0], 87.5);
  EXPECT_DOUBLE_EQ(*mean.mean_error, (4.0 / 3 + 1) / 2);
}

}  // namespace
}  // namespace stereo
