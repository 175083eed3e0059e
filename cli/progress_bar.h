#pragma once

#include <cstdint>
#include <mutex>
#include <ostream>

#include "matching/matching.h"

namespace cli {

// A one-line progress bar, redrawn in place whenever the percentage grows.
// Safe to call from the threads that share the grid.
class ProgressBar {
 public:
  ProgressBar(std::ostream& out, std::int64_t total_blocks);

  void BlockDone();
  // Ends the line.
  void Finish();

 private:
  void Draw(int percent);

  std::ostream& out_;
  std::int64_t total_;
  std::int64_t done_ = 0;
  int shown_ = -1;
  std::mutex mutex_;
};

// The search, reporting every finished block to the bar.
matching::BlockSearch WithProgress(matching::BlockSearch search, ProgressBar& bar);

}  // namespace cli
