#include "cli/progress_bar.h"

#include <string>

namespace cli {

ProgressBar::ProgressBar(std::ostream& out, std::int64_t total_blocks)
    : out_(out), total_(total_blocks) {
  Draw(0);
}

void ProgressBar::BlockDone() {
  const std::lock_guard lock(mutex_);
  ++done_;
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
  const int filled = percent * kWidth / 100;
  out_ << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, ' ') << "] " << percent
       << "% of " << total_ << " blocks" << std::flush;
}

matching::MatchSearch WithProgress(matching::MatchSearch search, ProgressBar& bar) {
  return [search = std::move(search), &bar](
             const panels::Panel& left, const panels::Panel& right, std::int32_t x, std::int32_t y,
             std::int32_t bw, std::int32_t bh, std::int32_t rx, std::int32_t ry, bool* accepted) {
    const std::int32_t d = search(left, right, x, y, bw, bh, rx, ry, accepted);
    bar.BlockDone();
    return d;
  };
}

}  // namespace cli
