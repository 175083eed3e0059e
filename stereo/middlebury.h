#pragma once

#include <array>
#include <string>

namespace stereo {

// The names a scene's truth goes by, the first one present winning: the
// Middlebury 2014 layout's disp0GT.pfm, then the shorter disp0.pfm that
// some copies of the scenes use.
constexpr std::array<const char*, 2> kTruthNames = {"disp0GT.pfm", "disp0.pfm"};

// The files of a Middlebury scene folder: the pair, its calibration and,
// when present, the truth and its mask. The Python module's read_scene()
// gives the same files, so a batch and --middlebury see the same scene.
struct SceneFiles {
  std::string name;  // the folder's own name
  std::string left;
  std::string right;
  std::string calibration;
  std::string truth;  // empty when the folder has none
  std::string mask;   // likewise
};

SceneFiles FilesOf(const std::string& dir);

// The folder's own name: "Adirondack" for "data/Adirondack/".
std::string SceneName(const std::string& dir);

// Where a scene's results go: disp0NAME.pfm and timeNAME.txt in the scene's
// folder, or in OUTPUT_DIR/<scene name>/ when an output folder is given.
struct SceneResults {
  std::string folder;
  std::string disparities;
  std::string time;
};

SceneResults ResultsOf(const std::string& dir, const std::string& name,
                       const std::string& output_dir);

}  // namespace stereo
