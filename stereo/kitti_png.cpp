/*
 * Converts between disparity fields and KITTI's 16-bit PNGs, where a stored value is the disparity
 * times 256 and 0 means no value. Encoding rounds each finite disparity and counts values that
 * round to 0 or below or past 65535, leaving them as 0. Decoding goes through the grey PNG reader
 * and maps 0 to infinity and any other value v to v / 256.
 */
#include "stereo/kitti_png.h"

#include <cmath>
#include <limits>

#include "stereo/grey_png.h"

namespace stereo {
namespace {

FieldRead Disparities(const GreyPngRead& read) {
  if (!read.error.empty()) return {{}, read.error};
  const GreyPicture& p = read.picture;
  FieldRead result;
  result.field = {p.width, p.height, std::vector<float>(p.values.size())};
  for (std::size_t k = 0; k < p.values.size(); ++k) {
    // Division is done in double before the cast; every v / 256 with v under 65536 is exact in
    // float.
    result.field.values[k] = p.values[k] == 0 ? std::numeric_limits<float>::infinity()
                                              : static_cast<float>(p.values[k] / 256.0);
  }
  return result;
}

}  // namespace

KittiEncoding EncodeKittiPng(const DisparityField& field) {
  KittiEncoding encoding;
  GreyPicture grey{field.width, field.height, std::vector<std::uint16_t>(field.values.size())};
  for (std::size_t k = 0; k < field.values.size(); ++k) {
    const double d = field.values[k];
    if (!std::isfinite(d)) continue;  // no estimate
    // Example: 0.3 x 256 = 76.8 rounds to 77, which decodes as 77/256, about 0.3008.
    const double stored = std::round(d * 256);
    if (stored <= 0) {
      ++encoding.losses.not_positive;
    } else if (stored > 65535) {
      ++encoding.losses.too_large;
    } else {
      grey.values[k] = static_cast<std::uint16_t>(stored);
    }
  }
  encoding.bytes = EncodeGreyPng(grey, 16);
  return encoding;
}

FieldRead DecodeKittiPng(const std::string& bytes, const std::string& name,
                         std::optional<FieldSize> left) {
  return Disparities(DecodeGreyPng(bytes, name, 16, left));
}

FieldRead ReadKittiPng(const std::string& path, std::optional<FieldSize> left) {
  return Disparities(ReadGreyPng(path, 16, left));
}

}  // namespace stereo
