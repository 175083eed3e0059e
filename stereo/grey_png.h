#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "stereo/disparity_field.h"

namespace stereo {

// Greyscale PNG pictures of one bit depth: disparities as KITTI stores them
// (16 bits) and Middlebury's masks (8 bits).
struct GreyPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint16_t> values;  // row by row from the top
};

struct GreyPngRead {
  GreyPicture picture;
  std::string error;  // names the file and the reason when it could not be read
};

// Decodes a PNG whose header gives greyscale pixels of `bits` (8 or 16) bits.
// The header alone decides a refusal for a wrong kind of PNG, a picture
// larger than this program takes, or one of another size than `left` (the
// left picture's); only then is the picture decoded. A truncated or damaged
// file is refused.
GreyPngRead DecodeGreyPng(const std::string& bytes, const std::string& name, int bits,
                          std::optional<FieldSize> left);

// Same from a file, whose header is judged before the rest is read.
GreyPngRead ReadGreyPng(const std::string& path, int bits, std::optional<FieldSize> left);

// A greyscale PNG of the picture with `bits` (8 or 16) bits per pixel; empty
// when it could not be made.
std::string EncodeGreyPng(const GreyPicture& picture, int bits);

}  // namespace stereo
