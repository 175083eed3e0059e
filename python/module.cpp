// stereo_disparity: the disparity-map engine for numpy arrays.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <cmath>

#include "panels/picture_file.h"
#include "python/arrays.h"
#include "python/compute.h"
#include "python/files.h"
#include "python/pixel_settings.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace stereo_python {
namespace {

// The module docstring, assigned to m.doc() when the module is imported.
constexpr const char* kModuleDoc =
    R"(Block-matching disparity maps of stereo pairs held in numpy arrays.

The same engine and the same numbers as the disparity-map command: compute()
gives, for the same pixels and settings, exactly the values that
disparity-map writes with --pfm, --blocks and -o.)";

// Documents rules that are enforced in Compute and in the settings conversion, not in this file.
constexpr const char* kComputeDoc = R"(Computes the disparity map of a stereo pair.

left, right: numpy uint8 arrays, H x W x 3 (red, green, blue) or H x W (grey,
    read as equal red, green and blue), any strides (slices and views work as
    they are). The right picture is matched as if it had the left one's size:
    cropped, or padded with the panel background.
block_width, block_height, h_deviation, v_deviation: the four settings in
    pixels (int or float), converted to logical units exactly as the window's
    fields and disparity-map convert them; what they refuse raises ValueError
    with the same reason.
units_per_pixel: logical units (1/1440 inch) per pixel, 1 to 1440.
threads: threads sharing the blocks, 0 for every core; the result does not
    depend on it.
no_work_limit: settings that compare more than 2e12 sample pairs (blocks x
    candidates x samples of a block) raise ValueError, as disparity-map
    refuses them without --no-work-limit; True runs them anyway.

The computation lets other Python threads run. Raises TypeError or ValueError
naming what is expected when an argument does not fit.)";

constexpr const char* kConvertDoc = R"(The four settings in logical units, as compute() takes them.

Returns a dict with block_width, block_height, h_deviation and v_deviation in
logical units; raises for the settings what compute() raises.)";

constexpr const char* kScoreDoc = R"(Scores disparities against a ground truth of the same size.

Both are float32 H x W arrays in pixels. Only pixels with a finite truth (and,
when a bool mask is given, True in it) count. A pixel without an estimate
(inf) counts as bad whatever the threshold and stays out of the mean error.
The figures are those disparity-map --truth prints; str() gives its lines.)";

// Packs the five objects unchecked; their types and ranges are checked later by
// ConvertPixelSettings and UnitsPerPixel. Moving them avoids extra reference-count changes.
PixelSettings Settings(py::object bw, py::object bh, py::object rx, py::object ry,
                       py::object factor) {
  return {std::move(bw), std::move(bh), std::move(rx), std::move(ry), std::move(factor)};
}

// NaN or an infinite figure becomes None, so Python sees None instead of nan or inf.
py::object NoneUnlessFinite(double value) {
  return std::isfinite(value) ? py::object(py::float_(value)) : py::object(py::none());
}

// No constructor is bound, so Python code gets a Result only from compute(),
// DenseMatcher.compute() or unpickling, and cannot change its fields.
void DefineResult(py::module_& m) {
  py::class_<Result>(m, "Result", "What compute() gives for one pair.")
      .def_readonly("disparity", &Result::disparity,
                    "float32 H x W: disparity of every pixel in pixels, positive when the match "
                    "lies to the left, inf where no candidate was accepted.")
      .def_readonly("blocks", &Result::blocks,
                    "Structured array, one record per block in grid order: x, y (top-left "
                    "corner), disparity (logical units), accepted.")
      .def_readonly("map", &Result::map,
                    "uint8 H x W x 3 RGB: the colour-coded map as the window paints it (a "
                    "dense map: its colour view over its own range).")
      .def_readonly("confidence", &Result::confidence,
                    "float32 H x W of a dense map: 1 - best cost / the best cost more than one "
                    "pixel away, 0 without an estimate; None for a block map.")
      .def("__repr__",
           [](const Result& r) {
             // shape(1) is the width and shape(0) the height, so a 640-wide, 480-high map prints
             // "640 x 480 pixels"; blocks.size() counts records, which is 0 for a dense map.
             return "<stereo_disparity.Result " + std::to_string(r.map.shape(1)) + " x " +
                    std::to_string(r.map.shape(0)) + " pixels, " + std::to_string(r.blocks.size()) +
                    " blocks>";
           })
      // Results travel between processes, to and from Dask workers for one.
      .def(py::pickle(
          [](const Result& r) {
            // Four items in field order; the unpickler below reads them back by position.
            return py::make_tuple(r.disparity, r.blocks, r.map, r.confidence);
          },
          [](const py::tuple& t) {
            // A tuple of only three items still loads: confidence then defaults to None.
            return Result{t[0].cast<py::array_t<float>>(), t[1].cast<py::array>(),
                          t[2].cast<py::array_t<std::uint8_t>>(),
                          t.size() > 3 ? py::object(t[3]) : py::object(py::none())};
          }));
}

// The DenseMatcher docstring. The ranges it mentions are enforced by DenseRefusal, not by this
// text.
constexpr const char* kDenseDoc = R"(A disparity for every pixel of the left picture.

Every pixel's block (block_width x block_height pixels, block_size each when
not given, centred on it; an even size reaches one pixel further right and
down) is compared with the right picture's blocks on the same row at the
disparities min_disparity ... min_disparity + num_disparities - 1 (pixels,
positive when the match lies to the left). Checks, each off unless asked:
lr_check (pixels; None for no check), uniqueness (percent), subpixel, fill
(a pixel without an estimate takes the smaller of its row's nearest estimates
left and right) and median (odd window size, 0 for none). The numbers are
those of disparity-map --dense with the same options. ValueError for settings
out of range.)";

// A whole number of pixels from an int or a float that holds one; None is `none`.
std::int32_t WholePixels(const py::handle& value, const char* name, std::int32_t none) {
  // None gives the caller's fallback; for example, block_width=None falls back to block_size.
  if (value.is_none()) return none;
  // bool is a subclass of int in Python, so it is refused explicitly; otherwise True would pass as
  // 1.
  if (py::isinstance<py::bool_>(value) ||
      !(py::isinstance<py::int_>(value) || py::isinstance<py::float_>(value))) {
    throw py::type_error(std::string(name) + " must be an int");
  }
  const double v = value.cast<double>();
  // NaN fails `v == floor(v)` because it compares unequal to everything, and infinity fails the
  // 1e9 bound. So 2.5 and nan are refused, while 3.0 is taken as 3. The bound keeps v inside int32
  // before the cast.
  if (!(v == std::floor(v)) || std::fabs(v) > 1e9) {
    throw py::value_error(std::string(name) + " must be a whole number of pixels (got " +
                          std::string(py::repr(value)) + ")");
  }
  // The cast is exact because v is whole and within ±1e9.
  return static_cast<std::int32_t>(v);
}

void DefineDenseMatcher(py::module_& m) {
  py::class_<matching::DenseSettings>(m, "DenseMatcher", kDenseDoc)
      .def(py::init([](const py::object& min_disparity, const py::object& num_disparities,
                       const py::object& block_size, const py::object& block_width,
                       const py::object& block_height, const py::object& lr_check,
                       const py::object& uniqueness, bool subpixel, bool fill,
                       const py::object& median) {
             // Every field is filled from a keyword before DenseRefusal judges them together, so
             // it can check fields against each other.
             matching::DenseSettings s;
             s.min_disparity = WholePixels(min_disparity, "min_disparity", 0);
             s.num_disparities = WholePixels(num_disparities, "num_disparities", 64);
             // block_size only supplies the default for width and height; an explicit block_width
             // or block_height wins over it.
             const std::int32_t size = WholePixels(block_size, "block_size", 9);
             s.block_width = WholePixels(block_width, "block_width", size);
             s.block_height = WholePixels(block_height, "block_height", size);
             // -1 stands for no left-right check; the lr_check getter below maps any negative
             // value back to None.
             s.lr_check = WholePixels(lr_check, "lr_check", -1);
             s.uniqueness = WholePixels(uniqueness, "uniqueness", 0);
             s.subpixel = subpixel;
             s.fill = fill;
             s.median = WholePixels(median, "median", 0);
             // When DenseRefusal refuses, the constructor raises, so no DenseMatcher object exists
             // with refused settings. A full stop is added to the reason.
             if (const std::string refusal = matching::DenseRefusal(s); !refusal.empty()) {
               throw py::value_error(refusal + ".");
             }
             return s;
           }),
           py::kw_only(), "min_disparity"_a = 0, "num_disparities"_a = 64, "block_size"_a = 9,
           "block_width"_a = py::none(), "block_height"_a = py::none(), "lr_check"_a = py::none(),
           "uniqueness"_a = 0, "subpixel"_a = false, "fill"_a = false, "median"_a = 0)
      .def(
          "compute",
          [](const matching::DenseSettings& s, const py::object& left, const py::object& right,
             const py::object& threads) { return ComputeDense(left, right, s, threads); },
          "left"_a, "right"_a, py::kw_only(), "threads"_a = 0,
          "The dense map of a pair of uint8 pictures (as compute() takes them); a Result "
          "whose blocks are empty and whose confidence is set.")
      .def_readonly("min_disparity", &matching::DenseSettings::min_disparity)
      .def_readonly("num_disparities", &matching::DenseSettings::num_disparities)
      .def_readonly("block_width", &matching::DenseSettings::block_width)
      .def_readonly("block_height", &matching::DenseSettings::block_height)
      .def_property_readonly("lr_check",
                             [](const matching::DenseSettings& s) {
                               // The inverse of the -1 default set in the constructor.
                               return s.lr_check < 0 ? py::object(py::none())
                                                     : py::object(py::int_(s.lr_check));
                             })
      .def_readonly("uniqueness", &matching::DenseSettings::uniqueness)
      .def_readonly("subpixel", &matching::DenseSettings::subpixel)
      .def_readonly("fill", &matching::DenseSettings::fill)
      .def_readonly("median", &matching::DenseSettings::median)
      .def("__repr__", [](const matching::DenseSettings& s) {
        // Widening to int64 keeps min + num - 1 from overflowing int32; for example, min 0 and num
        // 64 print "0 ... 63".
        return "<stereo_disparity.DenseMatcher " + std::to_string(s.min_disparity) + " ... " +
               std::to_string(std::int64_t{s.min_disparity} + s.num_disparities - 1) + ", " +
               std::to_string(s.block_width) + " x " + std::to_string(s.block_height) + ">";
      });
}

void DefineScore(py::module_& m) {
  py::class_<Score>(m, "Score", "The figures disparity-map --truth prints.")
      .def_property_readonly(
          "threshold", [](const Score& s) { return s.threshold; },
          "Pixels off by more than this many pixels count as bad.")
      .def_property_readonly(
          "pixels_scored", [](const Score& s) { return s.figures.scored; },
          "Pixels with a finite truth (inside the mask).")
      .def_property_readonly(
          "bad_pixels", [](const Score& s) { return s.figures.bad; },
          "Scored pixels off by more than the threshold or without an estimate.")
      .def_property_readonly(
          "no_estimate", [](const Score& s) { return s.figures.no_estimate; },
          "Scored pixels without an estimate (inf).")
      .def_property_readonly(
          "bad_share",
          [](const Score& s) {
            // BadShare is called only when some pixel was scored, so there is no division by a
            // zero count; NoneUnlessFinite catches any other non-finite result.
            return s.figures.scored > 0 ? NoneUnlessFinite(s.figures.BadShare()) : py::none();
          },
          "bad_pixels / pixels_scored, None when no pixel was scored.")
      .def_property_readonly(
          "mean_absolute_error",
          [](const Score& s) {
            // The mean covers only pixels with an estimate (scored minus no_estimate). When every
            // scored pixel lacks an estimate, the result is None.
            return s.figures.scored > s.figures.no_estimate
                       ? NoneUnlessFinite(s.figures.MeanAbsoluteError())
                       : py::none();
          },
          "Mean absolute error in pixels of the pixels with an estimate, None without any.")
      .def("__str__",
           [](const Score& s) { return stereo::FormatTruthScore(s.figures, s.threshold); })
      .def("__repr__",
           [](const Score& s) {
             return "<stereo_disparity.Score " + std::to_string(s.figures.bad) + " bad of " +
                    std::to_string(s.figures.scored) + " pixels>";
           })
      .def(py::pickle(
          [](const Score& s) {
            const stereo::TruthScore& f = s.figures;
            // The order is scored, bad, no_estimate, error_sum, threshold; the unpickler reads the
            // same positions.
            return py::make_tuple(f.scored, f.bad, f.no_estimate, f.error_sum, s.threshold);
          },
          [](const py::tuple& t) {
            // Rebuilds TruthScore by listing its members in this order, so reordering that struct
            // breaks unpickling.
            return Score{{t[0].cast<std::int64_t>(), t[1].cast<std::int64_t>(),
                          t[2].cast<std::int64_t>(), t[3].cast<double>()},
                         t[4].cast<double>()};
          }));
}

}  // namespace
}  // namespace stereo_python

PYBIND11_MODULE(stereo_disparity, m) {
  using namespace stereo_python;
  m.doc() = kModuleDoc;
  // Taken from the SDM_VERSION macro, which must be defined when this file is compiled.
  m.attr("__version__") = SDM_VERSION;
  // The first calls may come from many threads at once, and end with them.
  PrepareNumpy();
  // Passes SettleQtThread whether the thread importing the module is Python's main thread.
  const py::module_ threading = py::module_::import("threading");
  panels::SettleQtThread(threading.attr("current_thread")().is(threading.attr("main_thread")()));
  // The classes are registered before the functions that return them, so the signatures pybind11
  // generates at def time name Result and Score.
  DefineResult(m);
  DefineScore(m);
  DefineDenseMatcher(m);

  // These keyword defaults are the ones convert_settings uses below, so both functions convert the
  // same settings when no arguments are given.
  m.def(
      "compute",
      [](const py::object& left, const py::object& right, py::object block_width,
         py::object block_height, py::object h_deviation, py::object v_deviation,
         py::object units_per_pixel, const py::object& threads, const py::object& no_work_limit) {
        // Nothing is checked here; the settings, threads and no_work_limit are all checked inside
        // Compute.
        return Compute(
            left, right,
            Settings(block_width, block_height, h_deviation, v_deviation, units_per_pixel), threads,
            no_work_limit);
      },
      kComputeDoc, "left"_a, "right"_a, py::kw_only(), "block_width"_a = 12, "block_height"_a = 12,
      "h_deviation"_a = 18, "v_deviation"_a = 1, "units_per_pixel"_a = 15, "threads"_a = 0,
      "no_work_limit"_a = false);

  // Runs the same conversion that compute() uses, so it raises the same errors without needing any
  // pictures.
  m.def(
      "convert_settings",
      [](py::object block_width, py::object block_height, py::object h_deviation,
         py::object v_deviation, py::object units_per_pixel) {
        // Only the block parameters are returned; the units-per-pixel factors are dropped.
        const matching::BlockParameters p =
            ConvertPixelSettings(
                Settings(block_width, block_height, h_deviation, v_deviation, units_per_pixel))
                .block;
        return py::dict("block_width"_a = p.bw, "block_height"_a = p.bh, "h_deviation"_a = p.rx,
                        "v_deviation"_a = p.ry);
      },
      kConvertDoc, py::kw_only(), "block_width"_a = 12, "block_height"_a = 12, "h_deviation"_a = 18,
      "v_deviation"_a = 1, "units_per_pixel"_a = 15);

  // The behaviour these docstrings describe comes from the functions in files.cpp and the panels
  // and stereo readers they call.
  m.def("read_picture", &ReadPicture, "path"_a,
        "Reads a BMP, JPEG, GIF or PNG file (the content decides) as uint8 H x W x 3 RGB.\n\n"
        "Refuses damaged, truncated and oversized files with OSError naming the file and why.");
  m.def("write_picture", &WritePicture, "path"_a, "picture"_a,
        "Writes uint8 H x W x 3 RGB or H x W grey as PNG when the path ends in .png, else BMP.\n\n"
        "The file appears whole or not at all; OSError when it cannot be written.");
  m.def("read_pfm", &ReadPfm, "path"_a,
        "Reads a greyscale PFM of either byte order as float32 H x W, top row first.\n\n"
        "OSError naming the file and the reason when it cannot be read.");
  m.def("write_pfm", &WritePfm, "path"_a, "disparity"_a,
        "Writes float32 H x W as the greyscale PFM disparity-map --pfm writes.\n\n"
        "The file appears whole or not at all; OSError when it cannot be written.");
  // The default threshold of 2.0 matches Score's own default member.
  m.def("score", &ScoreDisparity, "disparity"_a, "truth"_a, "threshold"_a = 2.0,
        "mask"_a = py::none(), kScoreDoc);
  m.def("read_mask", &ReadMask, "path"_a,
        "Reads a Middlebury mask (8-bit grey PNG) as uint8 H x W: 255 non-occluded, 128\n"
        "occluded, 0 without a truth.\n\n"
        "OSError naming the file and the reason when it cannot be read or holds other values.");
  m.def("read_scene", &ReadScene, "path"_a,
        "The files of a Middlebury scene folder, as disparity-map --middlebury reads it.\n\n"
        "A dict: name (the folder's), left (im0.png), right (im1.png) and calibration\n"
        "(calib.txt), paths whether or not the files exist; truth (disp0GT.pfm, else\n"
        "disp0.pfm) and mask (mask0nocc.png), None when absent; ndisp from calib.txt, None\n"
        "when it cannot be read. OSError when the path is not a folder.");
}
