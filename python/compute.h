#pragma once

// One disparity map of a pair of numpy pictures, as disparity-map computes it.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "python/pixel_settings.h"

namespace stereo_python {

namespace py = pybind11;

struct Result {
  py::array_t<float> disparity;        // H x W pixels, positive to the left, inf without a match
  py::array blocks;                    // x, y, disparity (logical units), accepted; grid order
  py::array_t<std::uint8_t> map;       // H x W x 3 RGB, the map as the window paints it
  py::object confidence = py::none();  // H x W float32 of a dense map, else None
};

// Both pictures are copied with the interpreter lock held; the run itself
// lets other Python threads go on. Settings that compare more than
// stereo::kMaxWork sample pairs raise ValueError with the command's reason
// unless `no_work_limit` is True.
// A dense map: the settings as DenseMatcher holds them.
Result ComputeDense(const py::handle& left, const py::handle& right,
                    const matching::DenseSettings& settings, const py::handle& threads);

Result Compute(const py::handle& left, const py::handle& right, const PixelSettings& settings,
               const py::handle& threads, const py::handle& no_work_limit);

}  // namespace stereo_python
