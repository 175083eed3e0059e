#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "panels/panels.h"

namespace matching {

// A picture's colours split into red, green and blue planes of 16-bit
// components, as panels::Split splits them, row by row from the top. Each
// plane is followed by kPlanePadding more values (0), so that whole vectors
// may be read past the end of its last row.
constexpr std::size_t kPlanePadding = 64;

struct PicturePlanes {
  int width = 0;
  int height = 0;
  std::vector<std::int16_t> plane[3];

  const std::int16_t* Row(int component, int y) const {
    return plane[component].data() + std::ptrdiff_t(y) * width;
  }
};

// Pictures of more pixels than this are not split ahead: their planes would
// take 1.5 times their own memory again.
constexpr std::int64_t kMaxPlanePixels = std::int64_t{24} << 20;

// The planes of `picture`, split once and shared by every search (and
// thread) that reads the picture while it lives; null for no picture or one
// above kMaxPlanePixels. Pictures never change once shared, so the planes
// stay true for as long as the picture lives; a panel given another picture
// reads the other picture's planes.
std::shared_ptr<const PicturePlanes> PlanesOf(const panels::PictureRef& picture);

}  // namespace matching
