/*
 * Reads a mask through the 8-bit grey PNG reader, then copies each value into a byte after
 * checking that it is one of the three mask values. The first stray value fails the whole read.
 * DecodeMask and ReadMask differ only in where the bytes come from and the name the message uses.
 */
#include "stereo/mask.h"

#include "stereo/grey_png.h"

namespace stereo {
namespace {

// The grey reader's error passes through unchanged, so size and header faults read as they do for
// any grey PNG.
MaskRead Checked(const GreyPngRead& read, const std::string& name) {
  if (!read.error.empty()) return {{}, read.error};
  const GreyPicture& p = read.picture;
  MaskRead result;
  result.mask = {p.width, p.height, std::vector<std::uint8_t>(p.values.size())};
  for (std::size_t k = 0; k < p.values.size(); ++k) {
    const std::uint16_t v = p.values[k];
    if (v != kMaskNonOccluded && v != kMaskOccluded && v != kMaskInvalid) {
      // The pixel's place comes from its row-major index: with a width of 4, index 9 is pixel (1,
      // 2).
      return {{},
              "Cannot read " + name + ": pixel (" + std::to_string(k % p.width) + ", " +
                  std::to_string(k / p.width) + ") is " + std::to_string(v) +
                  "; a mask holds only 0 (no truth), 128 (occluded) and 255 (non-occluded)."};
    }
    result.mask.values[k] = static_cast<std::uint8_t>(v);
  }
  return result;
}

}  // namespace

MaskRead DecodeMask(const std::string& bytes, const std::string& name,
                    std::optional<FieldSize> left) {
  return Checked(DecodeGreyPng(bytes, name, 8, left), name);
}

MaskRead ReadMask(const std::string& path, std::optional<FieldSize> left) {
  return Checked(ReadGreyPng(path, 8, left), path);
}

}  // namespace stereo
