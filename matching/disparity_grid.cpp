#include "matching/disparity_grid.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

namespace matching {

std::vector<BlockResult> ComputeDisparityGrid(const panels::Panel& left, const panels::Panel& right,
                                              const BlockParameters& p, int threads,
                                              const MatchSearch& search) {
  std::vector<BlockResult> blocks;
  for (std::int64_t y = 1; y <= left.ScaleHeight(); y += p.bh) {
    for (std::int64_t x = 1; x <= left.ScaleWidth(); x += p.bw) {
      blocks.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), 0, false});
    }
  }

  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_mutex;
  const auto work = [&] {
    try {
      for (std::size_t k = next++; k < blocks.size(); k = next++) {
        BlockResult& b = blocks[k];
        b.disparity = search(left, right, b.x, b.y, p.bw, p.bh, p.rx, p.ry, &b.accepted);
      }
    } catch (...) {
      next = blocks.size();
      const std::lock_guard lock(failure_mutex);
      if (!failure) failure = std::current_exception();
    }
  };
  const int helpers = std::clamp<int>(threads, 1, 256) - 1;
  std::vector<std::thread> pool;
  pool.reserve(helpers);
  for (int t = 0; t < helpers; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
  return blocks;
}

}  // namespace matching
