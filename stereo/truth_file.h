#pragma once

#include <optional>
#include <string>

#include "stereo/disparity_field.h"

namespace stereo {

// A ground truth in pixels, as a PFM (inf where unknown) or as a KITTI
// 16-bit PNG (0 where unknown): the content decides, not the name. The
// header is judged first, against `left` (the left picture's size) too.
FieldRead ReadTruth(const std::string& path, std::optional<FieldSize> left);

}  // namespace stereo
