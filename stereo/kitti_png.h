#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "stereo/disparity_field.h"

namespace stereo {

// KITTI's disparity pictures: 16-bit greys holding the disparity x 256,
// rounded, with 0 for "no estimate".
// Estimates the form cannot hold, written as 0: those that round to 0 or
// below (a zero disparity, a match to the right, one below 1/512 pixel)...
struct KittiLosses {
  std::int64_t not_positive = 0;
  // ...and those above 65535 / 256 pixels.
  std::int64_t too_large = 0;
};

struct KittiEncoding {
  std::string bytes;  // the PNG; empty when it could not be made
  KittiLosses losses;
};

// The largest disparity the form holds.
constexpr double kKittiMaxDisparity = 65535.0 / 256;

KittiEncoding EncodeKittiPng(const DisparityField& field);

// The disparities of a KITTI PNG, infinity where it holds 0. The header is
// judged first, against `left` too when given (see ReadGreyPng).
FieldRead DecodeKittiPng(const std::string& bytes, const std::string& name,
                         std::optional<FieldSize> left);
FieldRead ReadKittiPng(const std::string& path, std::optional<FieldSize> left);

}  // namespace stereo
