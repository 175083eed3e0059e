#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stereo {

// One number per pixel, row by row from the top.
struct DisparityField {
  int width = 0;
  int height = 0;
  std::vector<float> values;

  float At(int x, int y) const { return values[std::size_t(y) * width + x]; }
  float& At(int x, int y) { return values[std::size_t(y) * width + x]; }
};

struct FieldRead {
  DisparityField field;
  std::string error;  // names the file and the reason when it could not be read
};

struct FieldSize {
  int width = 0;
  int height = 0;
};

// "Cannot use <name>: it holds 2 x 2 pixels, the left picture 40 x 24 pixels."
std::string SizeMismatch(const std::string& name, FieldSize holds, FieldSize left);

}  // namespace stereo
