// Feeds arbitrary bytes to the PFM reader that takes the --truth file. Every
// input is either refused with a reason naming the file, or read whole into a
// field of the size its header gives, which the writer writes back and the
// reader reads again to the same bits.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "panels/picture_file.h"
#include "stereo/pfm.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const stereo::PfmRead read = stereo::DecodePfm(bytes, "truth.pfm");
  if (!read.error.empty()) {
    Require(read.error.rfind("Cannot read truth.pfm: ", 0) == 0);
    Require(read.field.values.empty());
    return 0;
  }
  const stereo::DisparityField& field = read.field;
  Require(field.width >= 1 && field.height >= 1);
  Require(static_cast<long long>(field.width) * field.height <= panels::kMaxPicturePixels);
  Require(field.values.size() == std::size_t(field.width) * std::size_t(field.height));

  const stereo::PfmRead again = stereo::DecodePfm(stereo::EncodePfm(field), "again.pfm");
  Require(again.error.empty());
  Require(again.field.width == field.width && again.field.height == field.height);
  // The writer stores every value's bits as they are, NaNs and signed zeros included.
  for (std::size_t k = 0; k < field.values.size(); ++k) {
    Require(SameBits(again.field.values[k], field.values[k]));
  }
  return 0;
}
