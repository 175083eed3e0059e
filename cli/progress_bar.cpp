/*
 * Draws a 40-character bar on one line, returning to its start with '\r', and redraws only when
 * the whole percentage rises. A mutex serialises BlockDone and Finish across the threads that
 * search the grid. WithProgress wraps a block search so that each finished block advances the bar.
 */
#include "cli/progress_bar.h"

#include <string>

namespace cli {

ProgressBar::ProgressBar(std::ostream& out, std::int64_t total_blocks)
    : out_(out), total_(total_blocks) {
  // The 0% line appears at once and sets shown_ to 0, so the first block only redraws if it raises
  // the percentage.
  Draw(0);
}

void ProgressBar::BlockDone() {
  const std::lock_guard lock(mutex_);
  ++done_;
  // Integer division truncates: 1 of 3 blocks gives 33. A total of zero reads as 100.
  const int percent = total_ > 0 ? static_cast<int>(done_ * 100 / total_) : 100;
  if (percent > shown_) Draw(percent);
}

void ProgressBar::Finish() {
  const std::lock_guard lock(mutex_);
  out_ << '\n' << std::flush;
}

void ProgressBar::Draw(int percent) {
  constexpr int kWidth = 40;
  shown_ = percent;
  // E.g. 33 * 40 / 100 = 13 '#' characters.
  const int filled = percent * kWidth / 100;
  out_ << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, ' ') << "] " << percent
       << "% of " << total_ << " blocks" << std::flush;
}

matching::BlockSearch WithProgress(matching::BlockSearch search, ProgressBar& bar) {
  return [search = std::move(search), &bar](const panels::Panel& left, const panels::Panel& right,
                                            matching::BlockPosition at,
                                            const matching::SearchSettings& settings) {
    const matching::Match match = search(left, right, at, settings);
    // Ticks only after the search returns, so the bar counts finished blocks.
    bar.BlockDone();
    return match;
  };
}

}  // namespace cli
