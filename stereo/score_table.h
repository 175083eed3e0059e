#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "stereo/truth_score.h"

namespace stereo {

// The figures of one region as the table and the report give them; a figure
// over no pixels is missing.
struct ScoreFigures {
  std::array<std::optional<double>, kBadThresholds.size()> bad_percent;
  std::optional<double> mean_error;  // px
  std::optional<double> rms_error;   // px
};

ScoreFigures FiguresOf(const TruthScore& score);

// Each figure averaged over the rows that have it.
ScoreFigures MeanOf(const std::vector<ScoreFigures>& figures);

struct ScoreRow {
  std::string name;
  std::optional<ScoreFigures> non_occluded;  // missing without a mask
  std::optional<ScoreFigures> all;           // missing without a truth
};

// One line per row and, for more than one row, a "mean" row: the bad shares
// in percent and the mean and RMS errors in pixels, first over the
// non-occluded pixels (when some row has them), then over all pixels with a
// truth. A missing figure reads "n/a".
std::string FormatScoreTable(const std::vector<ScoreRow>& rows);

// The mean row of FormatScoreTable.
ScoreRow MeanRow(const std::vector<ScoreRow>& rows);

}  // namespace stereo
