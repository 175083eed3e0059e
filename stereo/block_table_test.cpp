/*
 * Checks that BlockTable writes one row per block in input order, and only the header when there
 * are no blocks.
 */
#include "stereo/block_table.h"

#include <gtest/gtest.h>

namespace stereo {
namespace {

TEST(BlockTable, OneRowPerBlockInTheOrderGiven) {
  EXPECT_EQ(BlockTable({{1, 1, -30, true}, {181, 1, -181, false}, {1, 181, 270, true}}),
            "x,y,disparity\n1,1,-30\n181,1,-181\n1,181,270\n");
  EXPECT_EQ(BlockTable({}), "x,y,disparity\n");
}

}  // namespace
}  // namespace stereo
