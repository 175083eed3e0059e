// Feeds arbitrary bytes to the reader of KITTI's 16-bit disparity PNGs.
// Whatever the bytes, it must hand back either a field of the size the
// header gives, within the limits, holding only multiples of 1/256 pixel and
// infinity, or a reason naming the input; never crash, hang or allocate
// without bound. Half of the inputs are also read against an expected size.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "panels/picture_file.h"
#include "panels/quiet_decoders.h"
#include "stereo/kitti_png.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  panels::SilenceQtMessages();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::optional<stereo::FieldSize> left;
  if (size % 2 == 1) left = stereo::FieldSize{3, 2};
  const stereo::FieldRead read = stereo::DecodeKittiPng(bytes, "input", left);
  if (!read.error.empty()) {
    if (read.error.rfind("Cannot read input: ", 0) != 0 &&
        read.error.rfind("Cannot use input: ", 0) != 0) {
      std::abort();
    }
    return 0;
  }
  const stereo::DisparityField& f = read.field;
  if (f.width < 1 || f.height < 1 || f.width > panels::kMaxPictureSide ||
      f.height > panels::kMaxPictureSide ||
      static_cast<long long>(f.width) * f.height > panels::kMaxPicturePixels ||
      f.values.size() != static_cast<std::size_t>(f.width) * f.height ||
      (left && (f.width != left->width || f.height != left->height))) {
    std::abort();
  }
  for (float v : f.values) {
    if (std::isinf(v)) continue;
    const double stored = double(v) * 256;
    if (!(stored >= 1 && stored <= 65535 && stored == std::floor(stored))) std::abort();
  }
  return 0;
}
