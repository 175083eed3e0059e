#pragma once

#include <string>
#include <vector>

namespace cli {

// One number per pixel, row by row from the top.
struct DisparityField {
  int width = 0;
  int height = 0;
  std::vector<float> values;

  float At(int x, int y) const { return values[std::size_t(y) * width + x]; }
  float& At(int x, int y) { return values[std::size_t(y) * width + x]; }
};

// A greyscale PFM ("Pf", little-endian, scale -1.0): rows from the bottom of
// the picture to its top, as the format wants.
std::string EncodePfm(const DisparityField& field);

struct PfmRead {
  DisparityField field;
  std::string error;  // "Cannot read <name>: <reason>." when it could not
};

// Reads a greyscale PFM of either byte order, refusing pictures larger than
// the picture loader takes and files whose pixel data is short or too long.
PfmRead DecodePfm(const std::string& bytes, const std::string& name);
PfmRead ReadPfm(const std::string& path);

}  // namespace cli
