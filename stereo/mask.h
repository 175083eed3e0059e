#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "stereo/disparity_field.h"

namespace stereo {

// Middlebury's mask of the left view, an 8-bit greyscale PNG.
constexpr std::uint8_t kMaskNonOccluded = 255;
constexpr std::uint8_t kMaskOccluded = 128;
constexpr std::uint8_t kMaskInvalid = 0;  // no valid truth

struct Mask {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> values;  // row by row from the top
};

struct MaskRead {
  Mask mask;
  std::string error;  // names the file and the reason when it could not be read
};

// Reads a mask as ReadGreyPng reads 8-bit greys, refusing any value other
// than the three above.
MaskRead DecodeMask(const std::string& bytes, const std::string& name,
                    std::optional<FieldSize> left);
MaskRead ReadMask(const std::string& path, std::optional<FieldSize> left);

}  // namespace stereo
