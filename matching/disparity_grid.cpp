/*
 * Lists the grid blocks over the left panel in grid order. The calling thread and its helpers then
 * claim block indices from a shared atomic counter and fill in each block's disparity and
 * acceptance from the search. The first exception thrown is kept and rethrown after every thread
 * has joined.
 */
#include "matching/disparity_grid.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include "matching/block_grid.h"

namespace matching {

std::vector<BlockResult> ComputeDisparityGrid(const panels::Panel& left, const panels::Panel& right,
                                              const SearchSettings& settings, int threads,
                                              const BlockSearch& search) {
  std::vector<BlockResult> blocks;
  for (const BlockPosition at : GridBlocks(left.ScaleWidth(), left.ScaleHeight(), settings.block)) {
    blocks.push_back({at.x, at.y, 0, false});
  }

  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_mutex;
  const auto work = [&] {
    try {
      // Each index is claimed once, so no two threads write the same element.
      for (std::size_t k = next++; k < blocks.size(); k = next++) {
        BlockResult& b = blocks[k];
        const Match match = search(left, right, {b.x, b.y}, settings);
        b.disparity = match.disparity;
        b.accepted = match.accepted;
      }
    } catch (...) {
      // Pushing the counter to the end makes every other worker stop at its next claim.
      next = blocks.size();
      const std::lock_guard lock(failure_mutex);
      if (!failure) failure = std::current_exception();
    }
  };
  const int helpers = std::clamp<int>(threads, 1, kMaxThreads) - 1;
  std::vector<std::thread> pool;
  pool.reserve(helpers);
  for (int t = 0; t < helpers; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
  return blocks;
}

}  // namespace matching
