/*
 * Builds a fixed-width text table from truth scores. FiguresOf turns a TruthScore's counts and
 * sums into percentages and pixel errors, and leaves a figure empty when its divisor would be
 * zero. MeanOf and MeanRow average each figure over the rows that have it. FormatScoreTable writes
 * one line per row of eight-character, right-aligned cells, and Cell prints an empty figure as
 * "n/a".
 */
#include "stereo/score_table.h"

#include <algorithm>
#include <cstdio>

namespace stereo {
namespace {

// Heads and values are both padded to this width so they line up; a longer number widens its cell
// and shifts the rest of the line.
constexpr int kColumn = 8;

std::string Cell(const std::optional<double>& value, int decimals) {
  char text[64];
  if (value) {
    std::snprintf(text, sizeof text, "%*.*f", kColumn, decimals, *value);
  } else {
    std::snprintf(text, sizeof text, "%*s", kColumn, "n/a");
  }
  return text;
}

std::string Cells(const std::optional<ScoreFigures>& f) {
  // A missing region reads as a row of "n/a", the same as one whose figures are all empty.
  const ScoreFigures figures = f.value_or(ScoreFigures{});
  std::string text;
  for (const auto& bad : figures.bad_percent) text += Cell(bad, 2);
  return text + Cell(figures.mean_error, 3) + Cell(figures.rms_error, 3);
}

std::string Padded(const std::string& text, std::size_t width) {
  return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// Empty values are skipped rather than counted as zero; with none present the mean itself is
// empty.
std::optional<double> Mean(const std::vector<std::optional<double>>& values) {
  double sum = 0;
  int count = 0;
  for (const auto& v : values) {
    if (v) sum += *v, ++count;
  }
  if (count == 0) return std::nullopt;
  return sum / count;
}

std::optional<ScoreFigures> MeanOfRegion(const std::vector<ScoreRow>& rows,
                                         std::optional<ScoreFigures> ScoreRow::*region) {
  std::vector<ScoreFigures> figures;
  for (const ScoreRow& row : rows) {
    if (row.*region) figures.push_back(*(row.*region));
  }
  if (figures.empty()) return std::nullopt;
  return MeanOf(figures);
}

}  // namespace

ScoreFigures FiguresOf(const TruthScore& score) {
  ScoreFigures f;
  // No scored pixels would divide by zero, so the shares stay empty.
  if (score.scored > 0) {
    for (std::size_t k = 0; k < kBadThresholds.size(); ++k) {
      f.bad_percent[k] = 100 * score.BadShareAt(k);
    }
  }
  // The errors divide by the pixels that have an estimate: scored 4, no_estimate 1 and error_sum 4
  // give 4/3.
  if (score.scored > score.no_estimate) {
    f.mean_error = score.MeanAbsoluteError();
    f.rms_error = score.RootMeanSquareError();
  }
  return f;
}

ScoreFigures MeanOf(const std::vector<ScoreFigures>& figures) {
  ScoreFigures mean;
  const auto column = [&figures](auto pick) {
    std::vector<std::optional<double>> values;
    for (const ScoreFigures& f : figures) values.push_back(pick(f));
    return Mean(values);
  };
  for (std::size_t k = 0; k < kBadThresholds.size(); ++k) {
    mean.bad_percent[k] = column([k](const ScoreFigures& f) { return f.bad_percent[k]; });
  }
  mean.mean_error = column([](const ScoreFigures& f) { return f.mean_error; });
  mean.rms_error = column([](const ScoreFigures& f) { return f.rms_error; });
  return mean;
}

ScoreRow MeanRow(const std::vector<ScoreRow>& rows) {
  return {"mean", MeanOfRegion(rows, &ScoreRow::non_occluded), MeanOfRegion(rows, &ScoreRow::all)};
}

std::string FormatScoreTable(const std::vector<ScoreRow>& given) {
  std::vector<ScoreRow> rows = given;
  // The mean comes from the given rows only, so it never averages itself; a single row gets no
  // mean row.
  if (rows.size() > 1) rows.push_back(MeanRow(given));
  const bool masked = std::any_of(rows.begin(), rows.end(),
                                  [](const ScoreRow& r) { return r.non_occluded.has_value(); });
  // At least as wide as "scene", and one more than the longest name, so a space always follows;
  // "Adirondack" gives 11.
  std::size_t name_width = 5;
  for (const ScoreRow& row : rows) name_width = std::max(name_width, row.name.size() + 1);

  // The column heads of one region: "  bad0.5    bad1    bad2    bad4  avgerr     rms".
  std::string heads;
  for (double t : kBadThresholds) {
    char head[32];
    std::snprintf(head, sizeof head, "bad%g", t);
    heads += Padded("", kColumn - std::string(head).size()) + head;
  }
  heads += "  avgerr     rms";
  std::string text = Padded("", name_width);
  // Padding this label to the heads' width puts "all pixels with a truth" above the second
  // region's columns.
  if (masked) text += Padded("  non-occluded pixels", heads.size());
  text += "  all pixels with a truth\n" + Padded("scene", name_width);
  if (masked) text += heads;
  text += heads + "\n";
  for (const ScoreRow& row : rows) {
    text += Padded(row.name, name_width);
    if (masked) text += Cells(row.non_occluded);
    text += Cells(row.all) + "\n";
  }
  return text;
}

}  // namespace stereo
