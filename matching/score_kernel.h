#pragma once

#include <cstdint>
#include <limits>

#include "matching/search.h"

namespace matching {

// One batch of candidate blocks for the vector scorers. The left block and the
// strip of the right panel that the candidates cover are held as red, green
// and blue planes of 16-bit components. Candidate (a, k) compares left sample (b, t)
// with strip sample (a + b, k + t); its sum takes the distances row by row,
// each row from the left, exactly as the plain block comparison does.
struct ScoreJob {
  const std::int16_t* left[3];   // rows x cols, row stride left_stride
  const std::int16_t* strip[3];  // (candidate_rows + rows - 1) rows, row stride strip_stride
  // The same samples as bytes, with the same strides, where every one of them
  // lies in 0 ... 255 (both blocks inside their pictures); null otherwise.
  // The absolute differences are then taken from these, the strip's rows read
  // up to kBytePadding bytes past the last candidate's samples.
  const std::uint8_t* left_bytes[3] = {};
  const std::uint8_t* strip_bytes[3] = {};
  std::int64_t rows = 0;
  std::int64_t cols = 0;
  std::int64_t left_stride = 0;
  // Whole vectors are read up to kStripPadding values past the last
  // candidate's samples of each strip row (the next row's values, or any that
  // follow the last row); they never count.
  std::int64_t strip_stride = 0;
  std::int64_t candidate_rows = 0;
  std::int64_t candidate_cols = 0;
  double count = 0;    // sample pairs of the whole block
  double bound = 0;    // scores above this can never be chosen
  double largest = 0;  // LargestSumWithin(bound, count), or above it
  // For scoring: per candidate of the listed groups, a value its final sum
  // cannot fall below (0 only where every sample pair matched exactly, when
  // the bounds come from whole sums), and the groups of kGroup candidates
  // (index a * candidate_cols + k, k a multiple of kGroup) in the order to
  // score them.
  const double* lower = nullptr;
  bool whole_sums = false;  // lower is the whole sum of absolute differences times a constant
  // Most groups will need tight bounds: a unit may then bound as many of the
  // candidates that follow a group in its row as its widest vectors hold.
  bool bound_many = false;
  const std::int64_t* order = nullptr;
  std::int64_t groups = 0;
  double* scores = nullptr;  // candidate_rows x candidate_cols; +inf where dropped early
};

// Candidates scored side by side; every vector unit's lane count divides it.
constexpr std::int64_t kGroup = 8;

// Values past the last candidate's samples of a strip row that must be
// readable, so that the widest vector of 16-bit lanes may be read.
constexpr std::int64_t kStripPadding = 32;

// Bytes past the last candidate's samples of a strip row that the absolute
// differences may read from the byte planes.
constexpr std::int64_t kBytePadding = 64;

// Row stride of the 16-bit sums of `candidate_cols` candidates: whole vectors
// of the widest unit.
constexpr std::int64_t SumStride(std::int64_t candidate_cols) {
  return (candidate_cols + kStripPadding - 1) / kStripPadding * kStripPadding;
}

// The largest sum whose score does not exceed `bound`. The score grows with
// the sum, so a partial sum above it can never end with a score <= bound.
double LargestSumWithin(double bound, double count);

// A sum that no sum scoring as low as `sum` exceeds: at least
// LargestSumWithin(ScoreOf(sum, count), count), and for 1 <= sum and
// 1 <= count <= 2^53 found by one multiplication, within 2^-38 of `sum`.
double LargestSumScoringAs(double sum, double count);

// Adds to `sums` (per candidate, candidate_rows rows of SumStride
// (candidate_cols) entries, the ones past the last candidate at 32767) the sum
// over the pairs of left rows [from_row, to_row) of |dr| + |dg| + |db|, held
// at 32767 and so never above the true sum. A vector of candidates whose every
// sum has reached `stop` (above 32767: never) adds no further rows; its sums
// stay below the full ones.
void SumAbsoluteDifferences(const ScoreJob& job, std::int64_t from_row, std::int64_t to_row,
                            std::int32_t stop, std::int16_t* sums);
// The score of every candidate of the listed groups, in order, into
// job.scores; a candidate whose sum is shown to end above the best score so
// far gets +inf instead. Unlisted candidates are left alone. Where the whole
// sums of absolute differences of a vector of candidates are all 0, their
// scores are exactly 0 without a square root.
void ScoreCandidates(const ScoreJob& job);

// Pairs per candidate up to which BoundCandidates bounds the sums tightly.
constexpr double kMaxBoundedPairs = 65536;
// The upper bound of a sum BoundCandidates cannot bound.
constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// For every candidate of the listed groups, bounds on its whole sum of
// distances (as the plain search adds it up) from a single-precision sum of
// approximate roots: raises lower[at] to the lower bound where that is
// higher and sets upper[at]. Both lie within a few parts in ten thousand of
// the sum, and both are 0 where every sample pair matched exactly. Beyond
// kMaxBoundedPairs pairs the upper bound is kUnbounded and lower stays. A
// unit with more single-precision lanes than a group has bounds the
// candidates that follow in the same row too, as far as its lanes reach.
void BoundCandidates(const ScoreJob& job, double* lower, double* upper);

// The same, for one vector unit each; the three above use the unit in use.
void SumAbsoluteDifferencesPortable(const ScoreJob& job, std::int64_t from_row, std::int64_t to_row,
                                    std::int32_t stop, std::int16_t* sums);
void SumAbsoluteDifferencesAvx2(const ScoreJob& job, std::int64_t from_row, std::int64_t to_row,
                                std::int32_t stop, std::int16_t* sums);
void SumAbsoluteDifferencesAvx512(const ScoreJob& job, std::int64_t from_row, std::int64_t to_row,
                                  std::int32_t stop, std::int16_t* sums);
void ScoreCandidatesPortable(const ScoreJob& job);
void ScoreCandidatesAvx2(const ScoreJob& job);
void ScoreCandidatesAvx512(const ScoreJob& job);
void BoundCandidatesPortable(const ScoreJob& job, double* lower, double* upper);
void BoundCandidatesAvx2(const ScoreJob& job, double* lower, double* upper);
void BoundCandidatesAvx512(const ScoreJob& job, double* lower, double* upper);

}  // namespace matching
