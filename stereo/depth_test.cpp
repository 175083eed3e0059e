/*
 * Checks the depth formula against hand-worked values, including a zero and a negative
 * denominator. It then decodes the PLY body of a 3 x 2 field to confirm the header's vertex count,
 * the 15-byte vertex layout, the back-projected coordinates and the last vertex's colour bytes.
 */
#include "stereo/depth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace stereo {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(Depth, FollowsBaselineTimesFocalOverDisparityPlusOffset) {
  // The fields in order are fx, fy, baseline, doffs, cx and cy.
  const DepthCamera camera{1000, 1000, 100, 10, std::nullopt, std::nullopt};
  const DisparityField disparity{4, 1, {40, kInf, -10, -30}};
  const DisparityField depth = DepthOf(disparity, camera);
  EXPECT_EQ(depth.values[0], 2000.0f);  // 100 x 1000 / (40 + 10)
  EXPECT_EQ(depth.values[1], kInf);     // no estimate
  EXPECT_EQ(depth.values[2], kInf);     // denominator 0
  EXPECT_EQ(depth.values[3], kInf);     // denominator below 0
}

TEST(Depth, ThePointCloudHoldsOneColouredVertexPerDepth) {
  // Three pixels across, two down; only (2, 1) and (0, 0) have a depth.
  const DisparityField depth{3, 2, {500, kInf, kInf, kInf, kInf, 2000}};
  panels::Picture colours(3, 2, 0);
  colours.At(2, 1) = panels::Rgb(10, 20, 30);
  // cx is given as 0.5, and cy falls back to the centre of 2 rows, which is also 0.5.
  const DepthCamera camera{1000, 500, 100, 0, 0.5, std::nullopt};  // cy: the centre, 0.5
  const std::string ply = EncodePly(depth, colours, camera);
  const std::string header =
      "ply\nformat binary_little_endian 1.0\nelement vertex 2\nproperty float x\n"
      "property float y\nproperty float z\nproperty uchar red\nproperty uchar green\n"
      "property uchar blue\nend_header\n";
  ASSERT_EQ(ply.substr(0, header.size()), header);
  ASSERT_EQ(ply.size(), header.size() + 2 * 15);
  // Reads float k of a vertex. memcpy copies the bytes in host order, so these values only match
  // the file on a little-endian machine.
  const auto number = [&](std::size_t vertex, int k) {
    float v = 0;
    std::memcpy(&v, ply.data() + header.size() + vertex * 15 + k * 4, 4);
    return v;
  };
  // (0, 0) at 500 mm: x = (0 - 0.5) x 500 / 1000, y = (0 - 0.5) x 500 / 500.
  EXPECT_EQ(number(0, 0), -0.25f);
  EXPECT_EQ(number(0, 1), -0.5f);
  EXPECT_EQ(number(0, 2), 500.0f);
  // (2, 1) at 2000 mm: x = 1.5 x 2000 / 1000, y = 0.5 x 2000 / 500.
  EXPECT_EQ(number(1, 0), 3.0f);
  EXPECT_EQ(number(1, 1), 2.0f);
  EXPECT_EQ(number(1, 2), 2000.0f);
  // Vertices go row by row, so (2, 1) is written last and its colour bytes end the file.
  EXPECT_EQ(ply.substr(ply.size() - 3), std::string("\x0a\x14\x1e"));
}

}  // namespace
}  // namespace stereo
