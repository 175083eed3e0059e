/*
 * Builds the block CSV: a header line, then one line of x, y and disparity per block, in the given
 * order.
 */
#include "stereo/block_table.h"

namespace stereo {

std::string BlockTable(const std::vector<matching::BlockResult>& blocks) {
  std::string text = "x,y,disparity\n";
  for (const matching::BlockResult& b : blocks) {
    text +=
        std::to_string(b.x) + ',' + std::to_string(b.y) + ',' + std::to_string(b.disparity) + '\n';
  }
  return text;
}

}  // namespace stereo
