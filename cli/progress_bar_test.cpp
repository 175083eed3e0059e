/*
 * Checks that a three-block bar draws 0%, 33%, 66% and 100% once each, with 13 and 26 '#' from 33
 * * 40 / 100 and 66 * 40 / 100. It also checks that Finish appends only a newline.
 */
#include "cli/progress_bar.h"

#include <gtest/gtest.h>

#include <sstream>

namespace cli {
namespace {

TEST(ProgressBar, RedrawsOnlyWhenThePercentageGrows) {
  std::ostringstream out;
  ProgressBar bar(out, 3);
  // The constructor's own draw, before any block finishes.
  const std::string empty = "\r[" + std::string(40, ' ') + "] 0% of 3 blocks";
  EXPECT_EQ(out.str(), empty);
  bar.BlockDone();
  bar.BlockDone();
  bar.BlockDone();
  bar.Finish();
  EXPECT_EQ(out.str(), empty + "\r[" + std::string(13, '#') + std::string(27, ' ') +
                           "] 33% of 3 blocks" + "\r[" + std::string(26, '#') +
                           std::string(14, ' ') + "] 66% of 3 blocks" + "\r[" +
                           std::string(40, '#') + "] 100% of 3 blocks\n");
}

}  // namespace
}  // namespace cli
