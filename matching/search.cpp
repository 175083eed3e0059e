/*
 * Arithmetic rules of a block search: the acceptance bound, the score as a percentage of 442, and
 * sample and candidate counts per axis.
 */
#include "matching/search.h"

namespace matching {

double AcceptanceThreshold(panels::TwipsPerPixel factors) { return 3.0 * factors.y; }

double ScoreOf(double sum, double count) { return sum / count / 442 * 100; }

std::int64_t SamplesAlong(std::int32_t size, int factor) {
  return size >= 1 ? (std::int64_t{size} - 1) / factor + 1 : 0;
}

std::int64_t CandidatesAlong(std::int32_t deviation, int factor) {
  return deviation >= 0 ? 2 * std::int64_t{deviation} / factor + 1 : 0;
}

}  // namespace matching
