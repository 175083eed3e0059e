#pragma once

#include <cstdint>

namespace matching {

// One batch of candidate blocks for the vector scorers. The left block and the
// strip of the right panel that the candidates cover are held as red, green
// and blue planes of doubles. Candidate (a, k) compares left sample (b, t)
// with strip sample (a + b, k + t); its sum takes the distances row by row,
// each row from the left, exactly as the plain block comparison does.
struct ScoreJob {
  const double* left[3];   // rows x cols, row stride cols
  const double* strip[3];  // (candidate_rows + rows - 1) rows, row stride strip_stride
  std::int64_t rows = 0;
  std::int64_t cols = 0;
  std::int64_t strip_stride = 0;  // at least candidate_cols + cols - 1 + kStripPadding
  std::int64_t candidate_rows = 0;
  std::int64_t candidate_cols = 0;
  std::int64_t first_row = 0;  // the candidate scored first, to find a low bound early
  std::int64_t first_col = 0;
  double count = 0;          // sample pairs of the whole block
  double bound = 0;          // scores above this can never be chosen
  double* scores = nullptr;  // candidate_rows x candidate_cols; +inf where dropped early
};

// Columns past the last candidate's samples that the strip must hold so that
// the widest vector may read a full group of lanes.
constexpr std::int64_t kStripPadding = 8;

// The score of a finished sum: sum / count / 442 * 100, left to right.
double ScoreOf(double sum, double count);

// The largest sum whose score does not exceed `bound`. The score grows with
// the sum, so a partial sum above it can never end with a score <= bound.
double LargestSumWithin(double bound, double count);

// Scores with the vector unit in use (CurrentVectorUnit).
void ScoreCandidates(const ScoreJob& job);

void ScoreCandidatesPortable(const ScoreJob& job);
void ScoreCandidatesAvx2(const ScoreJob& job);
void ScoreCandidatesAvx512(const ScoreJob& job);

}  // namespace matching
