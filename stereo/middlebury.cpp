/*
 * Builds the paths of a Middlebury scene folder's files and of the place its results go. Only the
 * truth and the mask are looked for on disk. The pair and the calibration are named whether or not
 * they exist, so their readers report a missing file.
 */
#include "stereo/middlebury.h"

#include <filesystem>
#include <system_error>

namespace stereo {
namespace {

std::string InFolder(const std::string& dir, const std::string& file) {
  return (std::filesystem::path(dir) / file).string();
}

// The path when something is there (the reader then says what is wrong with it).
std::string IfPresent(const std::string& path) {
  // symlink_status does not follow links, so a dangling link still counts as present and reaches
  // the reader.
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() ==
                 std::filesystem::file_type::not_found
             ? std::string()
             : path;
}

}  // namespace

std::string SceneName(const std::string& dir) {
  const std::filesystem::path path = std::filesystem::path(dir).lexically_normal();
  std::string name = path.filename().string();
  // A trailing slash normalises to an empty file name, so the name comes from the parent instead.
  if (name.empty()) name = path.parent_path().filename().string();  // "scene/"
  // "." and ".." name no folder on their own, so the path is resolved against the working
  // directory first.
  if (name.empty() || name == "." || name == "..") {
    std::error_code error;
    name = std::filesystem::weakly_canonical(path, error).filename().string();
  }
  return name;
}

SceneFiles FilesOf(const std::string& dir) {
  std::string truth;
  // The first name present wins; truth stays empty when neither is there.
  for (const char* name : kTruthNames) {
    truth = IfPresent(InFolder(dir, name));
    if (!truth.empty()) break;
  }
  return {SceneName(dir),
          InFolder(dir, "im0.png"),
          InFolder(dir, "im1.png"),
          InFolder(dir, "calib.txt"),
          truth,
          IfPresent(InFolder(dir, "mask0nocc.png"))};
}

SceneResults ResultsOf(const std::string& dir, const std::string& name,
                       const std::string& output_dir) {
  // For example, dir "data/Adirondack/", name "X" and output "out" give out/Adirondack/disp0X.pfm.
  const std::string folder = output_dir.empty() ? dir : InFolder(output_dir, SceneName(dir));
  return {folder, InFolder(folder, "disp0" + name + ".pfm"),
          InFolder(folder, "time" + name + ".txt")};
}

}  // namespace stereo
