// Feeds arbitrary bytes to the reader of Middlebury's masks. Whatever the
// bytes, it must hand back either a mask of the size the header gives, within
// the limits, holding only 0, 128 and 255, or a reason naming the input;
// never crash, hang or allocate without bound.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "panels/picture_file.h"
#include "panels/quiet_decoders.h"
#include "stereo/mask.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  panels::SilenceQtMessages();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const stereo::MaskRead read = stereo::DecodeMask(bytes, "input", std::nullopt);
  if (!read.error.empty()) {
    if (read.error.rfind("Cannot read input: ", 0) != 0) std::abort();
    return 0;
  }
  const stereo::Mask& m = read.mask;
  if (m.width < 1 || m.height < 1 || m.width > panels::kMaxPictureSide ||
      m.height > panels::kMaxPictureSide ||
      static_cast<long long>(m.width) * m.height > panels::kMaxPicturePixels ||
      m.values.size() != static_cast<std::size_t>(m.width) * m.height) {
    std::abort();
  }
  for (std::uint8_t v : m.values) {
    if (v != stereo::kMaskNonOccluded && v != stereo::kMaskOccluded && v != stereo::kMaskInvalid) {
      std::abort();
    }
  }
  return 0;
}
