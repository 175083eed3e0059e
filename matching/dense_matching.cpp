/*
 * Builds a dense disparity map in two ways that must agree bit for bit. The threaded way gives
 * each worker its own DenseSweeper, which carries column sums down one band of rows at a time. The
 * plain way sums every block's cost row by row with PlainCostRow. Both reject settings through
 * DenseRefusal first and pass each row's choices to DecideRow, which writes into the map. Both end
 * with FinishMap. Workers share only an atomic band counter and the first exception caught.
 */
#include "matching/dense_matching.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "matching/dense_choice.h"
#include "matching/dense_costs.h"
#include "matching/search.h"

namespace matching {
namespace {

// The product is taken in size_t so large pictures do not overflow int. The confidence vector
// stays empty for kLeftOut, and ConfidenceRow relies on that to hand out null.
DenseMap EmptyMap(const panels::Picture& left, Confidence confidence) {
  const std::size_t pixels = std::size_t(left.width) * std::size_t(left.height);
  return {left.width, left.height, std::vector<float>(pixels),
          std::vector<float>(confidence == Confidence::kMade ? pixels : 0)};
}

// Row y's confidences, or null where there are none.
float* ConfidenceRow(DenseMap& map, int y) {
  return map.confidence.empty() ? nullptr
                                : map.confidence.data() + std::size_t(y) * std::size_t(map.width);
}

void Check(const DenseSettings& settings) {
  if (std::string refusal = DenseRefusal(settings); !refusal.empty()) {
    throw std::invalid_argument(refusal);
  }
}

}  // namespace

// Ranges are inclusive at both ends. The checks run in the listed order and the first failure is
// returned, so settings with several faults report the number of disparities before the block
// sizes.
std::string DenseRefusal(const DenseSettings& s) {
  const auto range = [](const char* what, std::int64_t value, std::int64_t lo, std::int64_t hi) {
    if (value >= lo && value <= hi) return std::string();
    return std::string(what) + " must be from " + std::to_string(lo) + " to " + std::to_string(hi) +
           " (got " + std::to_string(value) + ")";
  };
  for (const std::string& problem :
       {range("the number of disparities", s.num_disparities, 1, kMaxDenseDisparities),
        range("the smallest disparity", s.min_disparity, -kMaxDenseDisparities,
              kMaxDenseDisparities),
        range("the block width", s.block_width, 1, kMaxDenseBlock),
        range("the block height", s.block_height, 1, kMaxDenseBlock),
        range("the left-right check", s.lr_check, -1, kMaxDenseDisparities),
        range("the uniqueness", s.uniqueness, 0, 1000),
        range("the median", s.median, 0, kMaxDenseMedian)}) {
    if (!problem.empty()) return problem;
  }
  // Reached only when every range holds. Since 0 means no median, only positive even values such
  // as 4 are refused.
  if (s.median > 0 && s.median % 2 == 0) {
    return "the median must be an odd number of pixels (got " + std::to_string(s.median) + ")";
  }
  return {};
}

DenseMap ComputeDenseMap(const panels::Picture& left, const panels::Picture& right,
                         const DenseSettings& settings, int threads, Confidence confidence) {
  Check(settings);
  DenseMap map = EmptyMap(left, confidence);
  if (left.Empty()) return map;
  // Each thread takes a band of rows at a time, the column sums started anew.
  const int count = std::clamp(threads, 1, kMaxThreads);
  // Twice as many bands as threads, so one slow band leaves less idle time, but never more bands
  // than rows. For example, 3 threads on 5 rows give 5 bands. Empty pictures have already
  // returned, so there is always at least one band.
  const int bands = std::min(left.height, 2 * count);
  std::atomic<int> next{0};
  std::exception_ptr failure;
  std::mutex failure_mutex;
  const auto work = [&] {
    try {
      RowChoices choices;
      DenseSweeper rows(left, right, settings);
      for (int band = next++; band < bands; band = next++) {
        // The 64-bit products split the rows evenly. For example, 10 rows in 4 bands give rows
        // 0-2, 2-5, 5-7 and 7-10.
        const int first = int(std::int64_t(left.height) * band / bands);
        const int end = int(std::int64_t(left.height) * (band + 1) / bands);
        // Restarting at each band's first row keeps a band's result independent of which thread
        // ran before it.
        rows.Start(first);
        for (int y = first; y < end; ++y) {
          rows.Next(choices);
          const std::size_t at = std::size_t(y) * left.width;
          // Each row belongs to exactly one band, so threads write disjoint parts of the map
          // without a lock.
          DecideRow(choices, settings, map.disparity.data() + at, ConfidenceRow(map, y));
        }
      }
    } catch (...) {
      // Pushing the counter to the end makes every other worker stop at its next band. Only the
      // first exception is kept.
      next = bands;
      const std::lock_guard lock(failure_mutex);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < count; ++t) pool.emplace_back(work);
  // The calling thread works too, so the pool holds count - 1 threads.
  work();
  for (std::thread& t : pool) t.join();
  // The exception is rethrown only after every thread has joined, and FinishMap is then skipped.
  if (failure) std::rethrow_exception(failure);
  // FinishMap runs once, after the join, because the median window reads rows that other bands
  // wrote.
  FinishMap(settings, map);
  return map;
}

DenseMap ComputeDenseMapPlain(const panels::Picture& left, const panels::Picture& right,
                              const DenseSettings& settings) {
  Check(settings);
  // The reference always makes confidences. The costs vector is reused from row to row.
  DenseMap map = EmptyMap(left, Confidence::kMade);
  std::vector<std::uint32_t> costs;
  for (int y = 0; y < left.height; ++y) {
    PlainCostRow(left, right, settings, y, costs);
    const std::size_t at = std::size_t(y) * left.width;
    DecideRow(PlainChoices(costs, left.width, right.width, settings), settings,
              map.disparity.data() + at, ConfidenceRow(map, y));
  }
  FinishMap(settings, map);
  return map;
}

}  // namespace matching
