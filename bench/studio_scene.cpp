#include "bench/studio_scene.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <memory>

#include "bench/scene_truth.h"
#include "bench/texture_fields.h"
#include "panels/picture_file.h"
#include "stereo/file_io.h"
#include "stereo/grey_png.h"
#include "stereo/pfm.h"

namespace bench {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1100;
constexpr int kDisparities = 240;

// Disparities, slopes and corners have few binary digits, so that the truth
// is exact wherever the renderer's geometry is evaluated.
constexpr Scene::Layer kLayers[] = {
    {0, 0, kWidth, kHeight, 36, 1.0 / 128},        // wall
    {0, 720, kWidth + 160, kHeight, 36, 0, 0.25},  // floor, wider than the view
    {90, 260, 430, 930, 92},                       // cabinet
    {520, 140, 900, 620, 58, 0.125},               // panel turned away
    {1060, 180, 1180, 760, 70, 0, 1.0 / 16},       // lamp, leaning
    {690, 580, 1010, 1010, 148},                   // crate
    {1090, 830, 1230, 1010, 121.5},                // box
    {300, 760, 540, 1060, 200},                    // near box
};

// A surface's colour before light, its texture's strength and its grain
// (stripes along the surface, as of wood).
struct Material {
  double red, green, blue, texture, grain;
};

constexpr Material kMaterials[] = {
    {178, 168, 150, 0.25, 0}, {150, 105, 70, 0.3, 0.12}, {70, 90, 120, 0.35, 0},
    {90, 140, 85, 0.3, 0},    {225, 215, 190, 0.04, 0},  {170, 120, 60, 0.3, 0.15},
    {180, 60, 55, 0.35, 0},   {220, 190, 80, 0.4, 0},
};
static_assert(std::size(kMaterials) == std::size(kLayers));

std::string Calibration(const stereo::DisparityField& truth) {
  const auto [low, high] = std::minmax_element(truth.values.begin(), truth.values.end());
  const std::string camera = "[1500 0 640; 0 1500 550; 0 0 1]\n";
  return "cam0=" + camera + "cam1=" + camera +
         "doffs=0\nbaseline=160\nwidth=" + std::to_string(truth.width) +
         "\nheight=" + std::to_string(truth.height) + "\nndisp=" + std::to_string(kDisparities) +
         "\nvmin=" + std::to_string(int(std::floor(*low))) +
         "\nvmax=" + std::to_string(int(std::ceil(*high))) + "\n";
}

std::string MaskPng(const stereo::Mask& mask) {
  return stereo::EncodeGreyPng({mask.width, mask.height, {mask.values.begin(), mask.values.end()}},
                               8);
}

// Writes the scene's files into the folder `dir`.
std::string WriteFiles(const std::string& dir) {
  const Scene scene = StudioScene();
  const StereoPair pair = Render("studio", scene);
  for (const auto& [picture, name] : {std::pair{WithNoise(*pair.left, 2, 61), "im0.png"},
                                      {WithNoise(*pair.right, 2, 67), "im1.png"}}) {
    const std::string problem = panels::SavePictureAs(*picture, dir + "/" + name);
    if (!problem.empty()) return problem;
  }
  const SceneTruth truth = TruthOf(scene);
  const std::string mask = MaskPng(truth.mask);
  if (mask.empty()) return "Cannot encode the mask.";
  for (const auto& [name, bytes] : {std::pair{"calib.txt", Calibration(truth.disparities)},
                                    {"disp0GT.pfm", stereo::EncodePfm(truth.disparities)},
                                    {"mask0nocc.png", mask}}) {
    const std::string problem = stereo::WriteFileWhole(dir + "/" + name, bytes);
    if (!problem.empty()) return problem;
  }
  return "";
}

}  // namespace

Scene StudioScene() {
  Scene scene;
  scene.width = kWidth;
  scene.height = kHeight;
  scene.layers.assign(std::begin(kLayers), std::end(kLayers));
  // Each layer reads its own rows of a field twice the picture's height, so
  // that no two surfaces share a pattern.
  auto fields = std::make_shared<Fields>(kWidth, 2 * kHeight, 53);
  auto light = std::make_shared<Fields>(kWidth / 32 + 2, kHeight / 32 + 2, 59);
  scene.paint = [fields, light](int k, double u, int y) {
    const Material& m = kMaterials[k];
    const int row = y + k * 277 % kHeight;
    const double a = fields->A(u, row), b = fields->B(u, row);
    const double dx = (u - 0.4 * kWidth) / kWidth, dy = (y - 0.3 * kHeight) / kHeight;
    const double shade = (0.85 + 0.2 * light->A(u / 32, y / 32)) * (1 - 0.5 * (dx * dx + dy * dy));
    const double surface = shade * (1 + m.grain * std::sin(0.35 * u + 5 * b));
    return panels::Rgb(Clamp255(surface * m.red * (1 + m.texture * a)),
                       Clamp255(surface * m.green * (1 + m.texture * (0.7 * a + 0.3 * b))),
                       Clamp255(surface * m.blue * (1 + m.texture * (a - 0.4 * b))));
  };
  return scene;
}

std::string WriteStudioFolder(const std::string& dir) {
  namespace fs = std::filesystem;
  fs::path target(dir);
  if (!target.has_filename()) target = target.parent_path();
  std::error_code error;
  if (fs::exists(fs::symlink_status(target, error))) {
    return "Cannot write " + dir + ": it exists already; the scene goes only into a new folder.";
  }
  const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
  fs::create_directories(parent, error);
  if (error) return "Cannot make " + parent.string() + ": " + error.message() + ".";
  // The files go into a folder of their own beside it first, which takes the
  // name only when all of them are written.
  const fs::path partial =
      parent / ("." + target.filename().string() + ".partial-" + std::to_string(::getpid()));
  if (!fs::create_directory(partial, error)) {
    return "Cannot make " + partial.string() + ": " +
           (error ? error.message() : std::string("it exists already")) + ".";
  }
  std::string problem = WriteFiles(partial.string());
  if (problem.empty()) {
    fs::rename(partial, target, error);
    if (error) problem = "Cannot make " + dir + ": " + error.message() + ".";
  }
  if (!problem.empty()) fs::remove_all(partial, error);
  return problem;
}

}  // namespace bench
