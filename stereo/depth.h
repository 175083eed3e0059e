#pragma once

#include <optional>
#include <string>

#include "panels/picture.h"
#include "stereo/disparity_field.h"

namespace stereo {

// What turns a disparity into a distance: the left camera's focal lengths
// and principal point in pixels, the distance between the two cameras in
// millimetres, and the x offset of the two principal points (doffs).
struct DepthCamera {
  double fx = 0;
  double fy = 0;
  double baseline = 0;
  double doffs = 0;
  // The principal point; the picture's centre when not given.
  std::optional<double> cx;
  std::optional<double> cy;
};

// Depth in millimetres, baseline x fx / (d + doffs); infinity where the
// disparity is not finite or the denominator is not positive.
DisparityField DepthOf(const DisparityField& disparity, const DepthCamera& camera);

// A point cloud as a binary little-endian PLY: one vertex (float x, y, z in
// millimetres, the left camera's axes: x right, y down, z forward; uchar red,
// green, blue from `colours`) per pixel with a finite depth, row by row from
// the top. `colours` has the depth's size.
std::string EncodePly(const DisparityField& depth, const panels::Picture& colours,
                      const DepthCamera& camera);

}  // namespace stereo
