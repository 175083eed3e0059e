#pragma once

#include <optional>
#include <string>

#include "stereo/disparity_field.h"

namespace stereo {

// A greyscale PFM ("Pf", little-endian, scale -1.0): rows from the bottom of
// the picture to its top, as the format wants.
std::string EncodePfm(const DisparityField& field);

// "Cannot read <name>: <reason>." when it could not be read.
using PfmRead = FieldRead;

// Reads a greyscale PFM of either byte order, refusing pictures larger than
// the picture loader takes and files whose pixel data is short or too long.
// The header's lines may end in CRLF, and lines starting with "#" before the
// scale are comments.
PfmRead DecodePfm(const std::string& bytes, const std::string& name);

// Reads a PFM file, judging its header before the pixel data is read: a file
// whose size does not match its header, or whose header gives another size
// than `left` (the left picture's), is refused without reading the rest.
PfmRead ReadPfm(const std::string& path, std::optional<FieldSize> left = std::nullopt);

}  // namespace stereo
