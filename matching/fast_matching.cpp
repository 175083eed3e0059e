#include "matching/fast_matching.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "matching/block_matching.h"
#include "matching/picture_planes.h"
#include "matching/score_kernel.h"

namespace matching {
namespace {

using panels::Colour;
using panels::Panel;

// Half-open range of sample or candidate indices.
struct Range {
  std::int64_t lo = 0;
  std::int64_t hi = 0;
  bool Empty() const { return hi <= lo; }
  std::int64_t Size() const { return Empty() ? 0 : hi - lo; }
};

Range Intersect(Range a, Range b) { return {std::max(a.lo, b.lo), std::min(a.hi, b.hi)}; }

// Sample coordinates start + k * step, k = 0 ... count - 1, along one axis.
struct Axis {
  std::int64_t start;
  std::int64_t step;
  std::int64_t count;
  float At(std::int64_t k) const { return static_cast<float>(start + k * step); }
};

// First k in [0, count] whose coordinate satisfies `reached`, which turns
// from false to true once along the axis.
template <class Reached>
std::int64_t FirstWhere(const Axis& axis, Reached reached) {
  std::int64_t lo = 0;
  std::int64_t hi = axis.count;
  while (lo < hi) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (reached(axis.At(mid))) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

// The samples of an axis that land inside a panel of `extent` units: the
// test Point makes, on the same single-precision coordinate.
Range InsideRange(const Axis& axis, std::int32_t extent) {
  const float limit = static_cast<float>(extent);
  return {FirstWhere(axis, [](float c) { return c >= 0.0f; }),
          FirstWhere(axis, [limit](float c) { return !(c < limit); })};
}

// Candidates (along one axis) that have a sample in `inside` of the right
// panel, for blocks of `block` samples.
Range Touching(Range inside, std::int64_t block, std::int64_t candidates) {
  if (inside.Empty()) return {};
  return Intersect({inside.lo - block + 1, inside.hi}, {0, candidates});
}

// Block samples where some pair has a sample inside a panel; every other
// pair compares two outside samples, adds a distance of exactly 0 and can be
// left out of the sums.
Range PairRange(Range left_inside, Range right_inside, Range candidates, std::int64_t block) {
  Range r = left_inside;
  if (!candidates.Empty() && !right_inside.Empty()) {
    const Range reach{right_inside.lo - (candidates.hi - 1), right_inside.hi - candidates.lo};
    r = r.Empty() ? reach : Range{std::min(r.lo, reach.lo), std::max(r.hi, reach.hi)};
  }
  return Intersect(r, {0, block});
}

// Red, green and blue planes of `rows` x `stride` samples as 16-bit whole
// numbers, the components panels::Split gives.
struct Planes {
  std::vector<std::int16_t> data;
  std::int64_t stride = 0;
  std::int16_t* plane[3] = {};

  // Room for the samples; every one of them is then either set or filled.
  void Reset(std::int64_t rows, std::int64_t width) {
    stride = width;
    const std::size_t size = static_cast<std::size_t>(rows * width);
    data.resize(3 * size);
    for (int c = 0; c < 3; ++c) plane[c] = data.data() + c * size;
  }
  // Columns [lo, hi) of `row` read as outside: red -1, green 0, blue 0.
  void FillOutside(std::int64_t row, std::int64_t lo, std::int64_t hi) {
    if (hi <= lo) return;
    const std::int64_t at = row * stride + lo;
    std::fill_n(plane[0] + at, hi - lo, std::int16_t{-1});
    std::fill_n(plane[1] + at, hi - lo, std::int16_t{0});
    std::fill_n(plane[2] + at, hi - lo, std::int16_t{0});
  }
  // Columns col ... col + n - 1 of `row` from row `y` of `from`, the columns
  // listed in `pixel` (ascending), or `n` columns from pixel[0] when `one_each`.
  void CopyRow(std::int64_t row, std::int64_t col, const PicturePlanes& from, int y,
               const std::vector<std::int32_t>& pixel, bool one_each) {
    const std::int64_t at = row * stride + col;
    for (int c = 0; c < 3; ++c) {
      const std::int16_t* source = from.Row(c, y);
      std::int16_t* const target = plane[c] + at;
      if (one_each) {
        std::copy_n(source + pixel.front(), pixel.size(), target);
      } else {
        for (std::size_t m = 0; m < pixel.size(); ++m) target[m] = source[pixel[m]];
      }
    }
  }
  // Columns col ... col + n - 1 of `row` from `colours`, split into their
  // components (kept here where the loop can run in vector lanes).
  void SetRow(std::int64_t row, std::int64_t col, const Colour* colours, std::int64_t n) {
    const std::int64_t at = row * stride + col;
    std::int16_t* const r = plane[0] + at;
    std::int16_t* const g = plane[1] + at;
    std::int16_t* const b = plane[2] + at;
    for (std::int64_t i = 0; i < n; ++i) {
      const panels::ColourParts parts = panels::Split(colours[i]);
      r[i] = parts.red;
      g[i] = parts.green;
      b[i] = parts.blue;
    }
  }
};

// Samples as 16-bit planes, row by row: a block's own buffer, or straight in
// a picture's planes.
struct SampleView {
  const std::int16_t* plane[3] = {};
  std::int64_t stride = 0;
  // The same samples as bytes, same stride, where they are read in place
  // from a picture whose components all lie in 0 ... 255; else null.
  const std::uint8_t* bytes[3] = {};
};

// Every coordinate up to this one is a single-precision number exactly.
constexpr std::int64_t kExactInFloat = std::int64_t{1} << 24;

// The pixel (column or row) of each sample in `inside`, which Point finds
// inside the panel. A step of one pixel from an exactly held coordinate
// visits consecutive pixels; any other axis asks the panel, sample by sample.
template <class PixelAt>
void PixelsAlong(const Axis& axis, Range inside, int factor, PixelAt pixel_at,
                 std::vector<std::int32_t>& out) {
  out.clear();
  const std::int64_t last = axis.start + (inside.hi - 1) * axis.step;
  if (axis.step == factor && last <= kExactInFloat) {
    const std::int64_t first = panels::PixelOf(double(axis.start + inside.lo * axis.step), factor);
    for (std::int64_t k = 0; k < inside.Size(); ++k) {
      out.push_back(static_cast<std::int32_t>(first + k));
    }
    return;
  }
  for (std::int64_t k = inside.lo; k < inside.hi; ++k) out.push_back(*pixel_at(axis.At(k)));
}

// Colours of pixels first ... first + n - 1 of row `py`: straight from the
// picture where nothing is drawn over it, else composited into `line`.
const Colour* RowColours(const Panel& panel, std::int32_t py, std::int32_t first, std::int32_t n,
                         std::vector<Colour>& line) {
  const panels::PictureRef& picture = panel.GetPicture();
  if (panel.Drawings().empty() && picture && py < picture->height &&
      std::int64_t{first} + n <= picture->width) {
    return picture->pixels.data() + std::ptrdiff_t(py) * picture->width + first;
  }
  line.resize(static_cast<std::size_t>(n));
  panel.ReadRow(py, first, n, line.data());
  return line.data();
}

// Point of every sample (rows x cols of the two axes, within the two ranges),
// rows x width values; the rest of each row reads as outside. Where all the
// samples lie inside the panel on consecutive pixels of its picture with
// nothing drawn, straight from the picture's planes (whose rows go on past
// `width` into the next row or the planes' padding); else read into `out`.
// `planes` are the panel picture's, or null where something is drawn on it.
SampleView ReadSamples(const Panel& panel, const PicturePlanes* planes, const Axis& cols,
                       Range col_range, const Axis& rows, Range row_range, std::int64_t width,
                       Planes& out) {
  const auto buffer = [&out] {
    return SampleView{{out.plane[0], out.plane[1], out.plane[2]}, out.stride, {}};
  };
  out.Reset(row_range.Size(), width);
  const Range in_cols = Intersect(InsideRange(cols, panel.ScaleWidth()), col_range);
  const Range in_rows = Intersect(InsideRange(rows, panel.ScaleHeight()), row_range);
  if (in_cols.Empty() || in_rows.Empty()) {
    for (std::int64_t row = 0; row < row_range.Size(); ++row) out.FillOutside(row, 0, width);
    return buffer();
  }

  const panels::TwipsPerPixel f = panel.Scale();
  thread_local std::vector<std::int32_t> pixel, pixel_row;
  thread_local std::vector<Colour> line, picked;
  PixelsAlong(
      cols, in_cols, f.x, [&panel](float x) { return panel.ColumnAt(x); }, pixel);
  PixelsAlong(
      rows, in_rows, f.y, [&panel](float y) { return panel.RowAt(y); }, pixel_row);
  const std::int32_t first = pixel.front();  // columns never decrease along the axis
  const std::int32_t span = pixel.back() - first + 1;
  // Usually one sample per pixel, read straight from the row.
  const auto consecutive = [](const std::vector<std::int32_t>& p) {
    for (std::size_t m = 0; m < p.size(); ++m) {
      if (p[m] - p.front() != static_cast<std::int64_t>(m)) return false;
    }
    return true;
  };
  const bool one_each = consecutive(pixel);
  if (planes && in_cols.Size() == col_range.Size() && in_rows.Size() == row_range.Size() &&
      one_each && consecutive(pixel_row) && pixel_row.back() < planes->height &&
      std::int64_t{first} + span <= planes->width) {
    SampleView view{{}, planes->width, {}};
    for (int c = 0; c < 3; ++c) {
      view.plane[c] = planes->Row(c, pixel_row.front()) + first;
      if (planes->HasBytes()) view.bytes[c] = planes->ByteRow(c, pixel_row.front()) + first;
    }
    return view;
  }
  picked.resize(pixel.size());
  const std::int64_t lo = in_cols.lo - col_range.lo;
  const std::int64_t hi = in_cols.hi - col_range.lo;
  for (std::int64_t n = row_range.lo; n < row_range.hi; ++n) {
    const std::int64_t row = n - row_range.lo;
    if (n < in_rows.lo || n >= in_rows.hi) {
      out.FillOutside(row, 0, width);
      continue;
    }
    const std::int32_t py = pixel_row[n - in_rows.lo];
    out.FillOutside(row, 0, lo);
    out.FillOutside(row, hi, width);
    if (planes && py < planes->height && std::int64_t{first} + span <= planes->width) {
      out.CopyRow(row, lo, *planes, py, pixel, one_each);
      continue;
    }
    const Colour* colours = RowColours(panel, py, first, span, line);
    if (!one_each) {
      for (std::size_t m = 0; m < pixel.size(); ++m) picked[m] = colours[pixel[m] - first];
      colours = picked.data();
    }
    out.SetRow(row, lo, colours, hi - lo);
  }
  return buffer();
}

double Distance(const SampleView& left, std::int64_t at, double r, double g, double b) {
  const double dr = left.plane[0][at] - r;
  const double dg = left.plane[1][at] - g;
  const double db = left.plane[2][at] - b;
  return std::sqrt(dr * dr + dg * dg + db * db);
}

// Beyond this many samples per call the plain search is used; it gives the
// same result without holding the samples.
constexpr std::int64_t kMaxSamples = std::int64_t{1} << 22;

bool Fits(std::int64_t rows, std::int64_t cols) {
  return rows <= kMaxSamples && cols <= kMaxSamples && rows * cols <= kMaxSamples;
}

// sqrt(dr^2 + dg^2 + db^2) >= (|dr| + |dg| + |db|) / sqrt(3). The rounded
// roots and their rounded sum (at most kMaxSamples terms, none negative) stay
// within a factor 1 - 2^-30 of the exact sum; 0.57735 lies 4.7e-7 below
// 1 / sqrt(3), far more than that, so no candidate's sum ends below its
// absolute differences times this.
constexpr double kBelowInverseRootThree = 0.57735;

// The least whole sum of absolute differences whose lower bound exceeds
// `largest`, or 32768 where no 16-bit sum's does.
std::int32_t StopAt(double largest) {
  constexpr std::int32_t kCeiling = std::numeric_limits<std::int16_t>::max();
  if (!(kCeiling * kBelowInverseRootThree > largest)) return kCeiling + 1;
  auto s = static_cast<std::int32_t>(largest / kBelowInverseRootThree);
  while (s * kBelowInverseRootThree <= largest) ++s;
  while (s > 0 && (s - 1) * kBelowInverseRootThree > largest) --s;
  return s;
}

// The candidates of the group that starts at candidate `first`: [first, end).
std::int64_t GroupEnd(const ScoreJob& job, std::int64_t first) {
  const std::int64_t k = first % job.candidate_cols;
  return first - k + std::min(k + kGroup, job.candidate_cols);
}

// The sums of absolute differences so far of the group from `first`, one
// per candidate.
const std::int16_t* SumsOf(const ScoreJob& job, const std::int16_t* sad, std::int64_t first) {
  return sad + first / job.candidate_cols * SumStride(job.candidate_cols) +
         first % job.candidate_cols;
}

// Raises the lower bounds of `n` candidates to what their sums of absolute
// differences show.
void RaiseLowerBounds(const std::int16_t* sums, std::int64_t n, double* lower) {
  for (std::int64_t i = 0; i < n; ++i) {
    lower[i] = std::max(lower[i], sums[i] * kBelowInverseRootThree);
  }
}

// The same for the group from `first`, from its sums so far.
void RaiseLowerBounds(const ScoreJob& job, const std::int16_t* sad, std::int64_t first,
                      double* lower) {
  RaiseLowerBounds(SumsOf(job, sad, first), GroupEnd(job, first) - first, lower + first);
}

// Where a candidate of the group from `first` matched the first `split` rows
// exactly (a sum of 0), the differences of the group's other rows too, which
// raise its lower bounds to what its whole sums show: an exact match then
// needs no tight bounds. Returns whether the group's bounds rest on whole sums.
bool SumRestOfGroup(const ScoreJob& job, const std::int16_t* sad, std::int64_t first,
                    std::int64_t split, double* lower) {
  if (split == job.rows) return true;
  const std::int16_t* const so_far = SumsOf(job, sad, first);
  const std::int64_t n = GroupEnd(job, first) - first;
  if (std::find(so_far, so_far + n, 0) == so_far + n) return false;
  ScoreJob group = job;
  const std::int64_t offset =
      first / job.candidate_cols * job.strip_stride + first % job.candidate_cols;
  for (int c = 0; c < 3; ++c) {
    group.strip[c] += offset;
    if (group.strip_bytes[c]) group.strip_bytes[c] += offset;
  }
  group.candidate_rows = 1;
  group.candidate_cols = n;
  std::int16_t sums[SumStride(kGroup)];
  std::fill(std::begin(sums), std::end(sums), std::numeric_limits<std::int16_t>::max());
  std::copy_n(so_far, n, sums);
  SumAbsoluteDifferences(group, split, job.rows, std::numeric_limits<std::int16_t>::max() + 1,
                         sums);
  RaiseLowerBounds(sums, n, lower + first);
  return true;
}

// The group of the first candidate with the smallest sum.
std::int64_t LikeliestGroup(const ScoreJob& job, const std::int16_t* sad) {
  const std::int64_t stride = SumStride(job.candidate_cols);
  std::int16_t lowest = std::numeric_limits<std::int16_t>::max();
  for (std::int64_t a = 0; a < job.candidate_rows; ++a) {
    const std::int16_t* row = sad + a * stride;
    for (std::int64_t k = 0; k < job.candidate_cols; ++k) lowest = std::min(lowest, row[k]);
  }
  for (std::int64_t a = 0; a < job.candidate_rows; ++a) {
    const std::int16_t* row = sad + a * stride;
    for (std::int64_t k = 0; k < job.candidate_cols; ++k) {
      if (row[k] == lowest) return a * job.candidate_cols + k - k % kGroup;
    }
  }
  return 0;
}

// The groups before `end` but `skip` with a candidate whose sum is still
// below `stop` (in every other the lower bounds already exceed the best score
// so far, which only falls), each with its smallest sum, in the order of the
// candidates.
void FindSurvivors(const ScoreJob& job, const std::int16_t* sad, std::int32_t stop,
                   std::int64_t skip, std::int64_t end,
                   std::vector<std::pair<std::int16_t, std::int64_t>>& groups) {
  groups.clear();
  const std::int64_t stride = SumStride(job.candidate_cols);
  for (std::int64_t a = 0; a < job.candidate_rows; ++a) {
    const std::int16_t* row = sad + a * stride;
    for (std::int64_t k = 0; k < job.candidate_cols; k += kGroup) {
      std::int32_t least = std::numeric_limits<std::int16_t>::max();
      for (std::int64_t i = k; i < std::min(k + kGroup, job.candidate_cols); ++i) {
        least = std::min<std::int32_t>(least, row[i]);
      }
      const std::int64_t first = a * job.candidate_cols + k;
      if (least < stop && first != skip && first < end) {
        groups.emplace_back(static_cast<std::int16_t>(least), first);
      }
    }
  }
}

// LargestSumWithin, remembering its last answer: every block of a map starts
// from the same bound.
double LargestSumWithinOnce(double bound, double count) {
  thread_local double last_bound = std::numeric_limits<double>::quiet_NaN(), last_count = 0,
                      last = 0;
  if (bound != last_bound || count != last_count) {
    last = LargestSumWithin(bound, count);
    last_bound = bound;
    last_count = count;
  }
  return last;
}

// The smallest of `values` over the candidates of the group from `first`.
double LeastInGroup(const ScoreJob& job, const double* values, std::int64_t first) {
  return *std::min_element(values + first, values + GroupEnd(job, first));
}

// Some candidate sums to at most `sum`, so the best score is at most that
// sum's score: job.bound and job.largest come down to it.
void LowerTheBound(ScoreJob& job, double sum) {
  const double bound = ScoreOf(sum, job.count);
  if (bound < job.bound) {
    job.bound = bound;
    job.largest = std::min(job.largest, LargestSumScoringAs(sum, job.count));
  }
}

// Tight bounds for the group from `first` (unless it has them), and the best
// score lowered by them. Where the group's lower bounds rest on whole sums
// and one of them is 0, that candidate matched exactly and sums to 0: no
// bounds are needed.
void BoundGroup(ScoreJob& job, double* lower, double* upper, std::int64_t first, bool whole) {
  // Bounded already along with the group before it.
  if (!std::isnan(upper[first])) {
    LowerTheBound(job, LeastInGroup(job, upper, first));
    return;
  }
  if (whole && LeastInGroup(job, lower, first) == 0) {
    for (std::int64_t at = first; at < GroupEnd(job, first); ++at) {
      upper[at] = lower[at] == 0 ? 0 : kUnbounded;
    }
    LowerTheBound(job, 0);
    return;
  }
  job.order = &first;
  job.groups = 1;
  BoundCandidates(job, lower, upper);
  LowerTheBound(job, LeastInGroup(job, upper, first));
}

// The least of `n` upper bounds, leaving out those not set (NaN). Kept out
// of line: inlined into the search, its running least lived on the stack.
[[gnu::noinline]] double LeastBounded(const double* upper, std::int64_t n) {
  double least = std::numeric_limits<double>::infinity();
  for (std::int64_t at = 0; at < n; ++at) {
    if (upper[at] < least) least = upper[at];
  }
  return least;
}

// Tight bounds for every group of `survivors` (in the order of the
// candidates) that may still hold the best and needs them (not an exact match
// shown by whole sums), in one pass, so that the unit reads each stretch of
// the strip once for all of them; the best score comes down to the least.
void BoundAllAtOnce(ScoreJob& job, const std::vector<std::int64_t>& survivors, bool whole,
                    double* lower, double* upper) {
  thread_local std::vector<std::int64_t> groups;
  groups.clear();
  for (const std::int64_t first : survivors) {
    const double least = LeastInGroup(job, lower, first);
    if (std::isnan(upper[first]) && !(whole && least == 0) && least <= job.largest) {
      groups.push_back(first);
    }
  }
  job.order = groups.data();
  job.groups = static_cast<std::int64_t>(groups.size());
  BoundCandidates(job, lower, upper);
  LowerTheBound(job, LeastBounded(upper, job.candidate_rows * job.candidate_cols));
}

// Tight bounds for the groups of `survivors` that may still hold the best,
// from their lower bounds raised to their sums of absolute differences, each
// lowering the best score's bound: one by one in the order given, or all at
// once where most groups need them.
void BoundSurvivors(ScoreJob& job, const std::int16_t* sad,
                    const std::vector<std::int64_t>& survivors, bool whole, double* lower,
                    double* upper) {
  for (const std::int64_t first : survivors) RaiseLowerBounds(job, sad, first, lower);
  if (job.bound_many) BoundAllAtOnce(job, survivors, whole, lower, upper);
  for (const std::int64_t first : survivors) {
    // One by one, the bound may have passed this group's by now; all at once,
    // only the exact matches are left.
    const bool to_bound = !job.bound_many || std::isnan(upper[first]);
    if (to_bound && LeastInGroup(job, lower, first) <= job.largest) {
      BoundGroup(job, lower, upper, first, whole);
    }
  }
}

// Scores exactly the groups of `groups` whose lower bounds stay within the
// best score's bound, by their least lower bound, and lists them in `scored`.
void ScoreOpen(ScoreJob& job, const std::vector<std::int64_t>& groups, bool whole,
               std::vector<std::int64_t>& scored) {
  thread_local std::vector<std::pair<double, std::int64_t>> open;
  open.clear();
  for (const std::int64_t first : groups) {
    const double least = LeastInGroup(job, job.lower, first);
    if (least <= job.largest) open.emplace_back(least, first);
  }
  std::sort(open.begin(), open.end());
  scored.clear();
  for (const auto& g : open) scored.push_back(g.second);
  job.order = scored.data();
  job.groups = static_cast<std::int64_t>(scored.size());
  job.whole_sums = whole;
  ScoreCandidates(job);
}

// Scores the candidates of `job` into job.scores and lists in `scored` the
// groups whose scores were set; every other candidate is shown to score
// above the best. The absolute differences of the first rows point to a
// likely winner, whose tight bounds (single-precision sums) give a bound on
// the best score; with it the differences of the other rows stop early for
// candidates already beaten (or are not taken, where they could drop none).
// The groups that survive get tight bounds too, each lowering the best
// score's bound, and only the candidates whose lower bounds stay within it are
// scored exactly, the likeliest first.
void ScoreLikeliestFirst(ScoreJob& job, std::vector<std::int64_t>& scored) {
  thread_local std::vector<std::int16_t> sad;
  thread_local std::vector<double> lower, upper;
  thread_local std::vector<std::pair<std::int16_t, std::int64_t>> found;
  thread_local std::vector<std::int64_t> survivors;
  constexpr std::int16_t kCeiling = std::numeric_limits<std::int16_t>::max();
  const std::int64_t stride = SumStride(job.candidate_cols);
  sad.assign(static_cast<std::size_t>(job.candidate_rows * stride), kCeiling);
  for (std::int64_t a = 0; a < job.candidate_rows; ++a) {
    std::fill_n(sad.begin() + a * stride, job.candidate_cols, std::int16_t{0});
  }
  const auto candidates = static_cast<std::size_t>(job.candidate_rows * job.candidate_cols);
  lower.assign(candidates, 0.0);
  upper.assign(candidates, std::numeric_limits<double>::quiet_NaN());  // not bounded yet
  job.lower = lower.data();
  job.largest = LargestSumWithinOnce(job.bound, job.count);

  const std::int64_t split = std::min(job.rows, std::max<std::int64_t>(1, job.rows / 4));
  SumAbsoluteDifferences(job, 0, split, kCeiling + 1, sad.data());
  const std::int64_t likeliest = LikeliestGroup(job, sad.data());
  RaiseLowerBounds(job, sad.data(), likeliest, lower.data());
  BoundGroup(job, lower.data(), upper.data(), likeliest,
             SumRestOfGroup(job, sad.data(), likeliest, split, lower.data()));
  // An exact match (a sum of 0) beats or ties every candidate, and a tie goes
  // to the earlier: no later candidate in visiting order can still win.
  std::int64_t end = job.candidate_rows * job.candidate_cols;
  for (std::int64_t at = likeliest; at < GroupEnd(job, likeliest) && end > at; ++at) {
    if (upper[at] == 0) end = at;
  }
  const std::int64_t candidate_rows = job.candidate_rows;
  job.candidate_rows = std::min(candidate_rows, end / job.candidate_cols + 1);

  const std::int32_t stop = StopAt(job.largest);
  // Where no 16-bit sum's lower bound passes the bound (the likeliest
  // candidate is a poor match, as where nothing stands out), the other rows'
  // differences could drop no group: every group gets tight bounds instead.
  const bool whole = split == job.rows || stop <= std::numeric_limits<std::int16_t>::max() ||
                     job.rows * job.cols > kMaxBoundedPairs;
  if (whole) SumAbsoluteDifferences(job, split, job.rows, stop, sad.data());
  FindSurvivors(job, sad.data(), stop, likeliest, end, found);
  job.candidate_rows = candidate_rows;
  // Where nothing stands out, nearly every group comes to its tight bounds,
  // all at once. Else the groups come one by one by their smallest sums, so
  // that the likeliest winners set the bound that drops the others unbounded.
  const std::int64_t groups_in_all =
      job.candidate_rows * ((job.candidate_cols + kGroup - 1) / kGroup);
  job.bound_many = 2 * static_cast<std::int64_t>(found.size()) >= groups_in_all;
  if (!job.bound_many) std::sort(found.begin(), found.end());
  survivors.clear();
  for (const auto& g : found) survivors.push_back(g.second);
  // The likeliest group's bounds, as all others, now rest on whole sums (or
  // on sums stopped past the bound) where `whole`, so that a lower bound of 0
  // means an exact match.
  RaiseLowerBounds(job, sad.data(), likeliest, lower.data());
  BoundSurvivors(job, sad.data(), survivors, whole, lower.data(), upper.data());
  survivors.push_back(likeliest);
  ScoreOpen(job, survivors, whole, scored);
}

struct Candidate {
  double score = std::numeric_limits<double>::infinity();
  std::int64_t row = 0;
  std::int64_t col = 0;
  bool Beats(const Candidate& other) const {
    if (score != other.score) return score < other.score;
    return row != other.row ? row < other.row : col < other.col;
  }
};

// The planes of a panel's picture where nothing is drawn over it: its rows
// come ready split.
// A panel's picture where its planes may be read (nothing is drawn over
// it), or null.
const panels::PictureRef* Undrawn(const Panel& panel) {
  return panel.Drawings().empty() ? &panel.GetPicture() : nullptr;
}

}  // namespace

FastSearch::FastSearch() : planes_(std::make_shared<PlaneStore>()) {}

Match FindDisparityFast(const panels::Panel& left, const panels::Panel& right, BlockPosition at,
                        const SearchSettings& settings) {
  return FastSearch()(left, right, at, settings);
}

Match FastSearch::operator()(const panels::Panel& left, const panels::Panel& right,
                             BlockPosition at, const SearchSettings& settings) const {
  const panels::TwipsPerPixel f = settings.factors;
  const auto [bw, bh, rx, ry] = settings.block;
  const auto [x, y] = at;
  const double threshold = AcceptanceThreshold(f);
  const std::int64_t candidate_cols = CandidatesAlong(rx, f.x);
  const std::int64_t candidate_rows = CandidatesAlong(ry, f.y);
  const Match no_match{static_cast<std::int32_t>(std::int64_t{0} - x), false};
  if (candidate_cols == 0 || candidate_rows == 0) return no_match;
  const std::int64_t block_cols = SamplesAlong(bw, f.x);
  const std::int64_t block_rows = SamplesAlong(bh, f.y);
  if (block_cols == 0 || block_rows == 0) {
    throw std::invalid_argument("a block must be at least one unit wide and high");
  }

  const Axis left_cols{x, f.x, block_cols};
  const Axis left_rows{y, f.y, block_rows};
  const Axis right_cols{std::int64_t{x} - rx, f.x, candidate_cols + block_cols - 1};
  const Axis right_rows{std::int64_t{y} - ry, f.y, candidate_rows + block_rows - 1};
  const Range left_in_cols = InsideRange(left_cols, left.ScaleWidth());
  const Range left_in_rows = InsideRange(left_rows, left.ScaleHeight());
  const Range right_in_cols = InsideRange(right_cols, right.ScaleWidth());
  const Range right_in_rows = InsideRange(right_rows, right.ScaleHeight());

  // Candidates with a sample inside the right panel are scored one by one;
  // all the others see only outside samples and share one score.
  Range cand_cols = Touching(right_in_cols, block_cols, candidate_cols);
  Range cand_rows = Touching(right_in_rows, block_rows, candidate_rows);
  if (cand_cols.Empty() || cand_rows.Empty()) cand_cols = cand_rows = {};
  const Range pair_cols = PairRange(left_in_cols, right_in_cols, cand_cols, block_cols);
  const Range pair_rows = PairRange(left_in_rows, right_in_rows, cand_rows, block_rows);
  const std::int64_t strip_width =
      cand_cols.Empty() ? 0 : cand_cols.Size() + pair_cols.Size() - 1 + kStripPadding;
  const std::int64_t strip_rows = cand_rows.Empty() ? 0 : cand_rows.Size() + pair_rows.Size() - 1;
  if (!Fits(pair_rows.Size(), pair_cols.Size()) || !Fits(strip_rows, strip_width)) {
    return FindDisparity(left, right, at, settings);
  }

  // The sample count as the plain search adds it up, one at a time.
  constexpr std::int64_t kExactCount = std::int64_t{1} << 53;
  const double count = static_cast<double>(std::min(block_rows * block_cols, kExactCount));

  // Held until the search ends: the sample views may point into them.
  const auto [left_planes, right_planes] =
      planes_->OfBoth(Undrawn(left), cand_cols.Empty() ? nullptr : Undrawn(right));
  thread_local Planes block_buffer;
  const SampleView block = ReadSamples(left, left_planes.get(), left_cols, pair_cols, left_rows,
                                       pair_rows, pair_cols.Size(), block_buffer);

  Candidate best;
  std::optional<Candidate> outside;
  if (cand_cols.Empty() || cand_cols.lo > 0 || cand_rows.lo > 0) {
    outside = Candidate{0, 0, 0};
  } else if (cand_cols.hi < candidate_cols) {
    outside = Candidate{0, 0, cand_cols.hi};
  } else if (cand_rows.hi < candidate_rows) {
    outside = Candidate{0, cand_rows.hi, 0};
  }
  if (outside) {
    double sum = 0;
    for (std::int64_t row = 0; row < pair_rows.Size(); ++row) {
      for (std::int64_t col = 0; col < pair_cols.Size(); ++col) {
        sum = sum + Distance(block, row * block.stride + col, panels::kOutside, 0, 0);
      }
    }
    outside->score = ScoreOf(sum, count);
    best = *outside;
  }

  if (!cand_cols.Empty()) {
    thread_local Planes strip_buffer;
    thread_local std::vector<double> scores;
    thread_local std::vector<std::int64_t> scored;
    const SampleView strip = ReadSamples(
        right, right_planes.get(), right_cols,
        {cand_cols.lo + pair_cols.lo, cand_cols.hi + pair_cols.hi - 1}, right_rows,
        {cand_rows.lo + pair_rows.lo, cand_rows.hi + pair_rows.hi - 1}, strip_width, strip_buffer);
    scores.resize(static_cast<std::size_t>(cand_rows.Size() * cand_cols.Size()));
    ScoreJob job;
    const bool bytes = block.bytes[0] && strip.bytes[0];
    for (int c = 0; c < 3; ++c) {
      job.left[c] = block.plane[c];
      job.strip[c] = strip.plane[c];
      job.left_bytes[c] = bytes ? block.bytes[c] : nullptr;
      job.strip_bytes[c] = bytes ? strip.bytes[c] : nullptr;
    }
    job.rows = pair_rows.Size();
    job.cols = pair_cols.Size();
    job.left_stride = block.stride;
    job.strip_stride = strip.stride;
    job.candidate_rows = cand_rows.Size();
    job.candidate_cols = cand_cols.Size();
    job.count = count;
    job.bound = std::min(threshold, best.score);
    job.scores = scores.data();
    ScoreLikeliestFirst(job, scored);
    for (const std::int64_t first : scored) {
      for (std::int64_t at = first; at < GroupEnd(job, first); ++at) {
        const Candidate c{scores[at], cand_rows.lo + at / job.candidate_cols,
                          cand_cols.lo + at % job.candidate_cols};
        if (c.Beats(best)) best = c;
      }
    }
  }

  if (!(best.score < threshold)) return no_match;
  return {static_cast<std::int32_t>(-std::int64_t{rx} + best.col * f.x), true};
}

}  // namespace matching
