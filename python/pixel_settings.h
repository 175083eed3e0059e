#pragma once

// The settings of a run as Python numbers of pixels, converted the way the
// window's fields and the disparity-map command convert them.
#include <pybind11/pybind11.h>

#include "matching/matching.h"

namespace stereo_python {

namespace py = pybind11;

struct PixelSettings {
  py::object block_width, block_height, h_deviation, v_deviation;  // int or float pixels
  py::object units_per_pixel;                                      // int, 1 to 1440
};

// The settings a run takes: the block in logical units and the factors. A
// number becomes the text that states it exactly (Python's repr), which the
// fields' conversion then reads: what it refuses raises ValueError with its
// reason. TypeError for what is not an int or a float (bool included).
matching::SearchSettings ConvertPixelSettings(const PixelSettings& settings);

// The units per pixel of both axes; TypeError unless an int, ValueError
// outside 1 to 1440.
int UnitsPerPixel(const py::handle& value);

// Threads for a run: 0 means every core; TypeError unless an int,
// ValueError outside 0 to 256.
int ThreadCount(const py::handle& value);

}  // namespace stereo_python
