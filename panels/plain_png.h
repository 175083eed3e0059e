#pragma once

// A fast decoder for the PNG files most tools write: 8-bit grey or RGB, with
// or without alpha, not interlaced, with no chunk that could change how the
// pixels read. It gives
// exactly the pixels Qt's reader gives for such a file and takes nothing
// else, so a caller falls back to Qt's reader for whatever it leaves.
#include <string_view>

#include "panels/picture.h"

namespace panels {

// The picture in `file` when it is a whole, sound PNG of that plain kind
// within the size limits of picture_file.h; null otherwise (any other kind,
// damage, a cut, a size beyond the limits), with nothing said about why.
PictureRef DecodePlainPng(std::string_view file);

}  // namespace panels
