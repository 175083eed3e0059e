/*
 * Writes a disparity field to a file chosen by the user. It refuses a path that is one of the
 * input files or that stereo::OutputProblem objects to. Otherwise it writes PFM, or the KITTI PNG
 * encoding for a ".png" name, and reports how many estimates the PNG had to store as 0.
 */
#include "app/map_files.h"

#include <QFileInfo>

#include "stereo/file_io.h"
#include "stereo/kitti_png.h"
#include "stereo/pfm.h"

namespace app {
namespace {

bool SameFile(const QString& a, const QString& b) {
  const QFileInfo first(a);
  const QFileInfo second(b);
  // A path that does not exist yet never matches. Canonical paths catch a link or another spelling
  // that leads to an input.
  if (!first.exists() || !second.exists()) return false;
  return first.canonicalFilePath() == second.canonicalFilePath();
}

}  // namespace

DisparitiesWrite WriteDisparities(const stereo::DisparityField& field, const QString& path,
                                  const QStringList& inputs) {
  const std::string name = path.toStdString();
  for (const QString& input : inputs) {
    // Empty entries in the input list are skipped.
    if (!input.isEmpty() && SameFile(path, input)) {
      return {"Cannot write " + name + ": it is one of the files the map was made from.", {}};
    }
  }
  if (std::string problem = stereo::OutputProblem(name); !problem.empty()) return {problem, {}};
  if (!path.endsWith(".png", Qt::CaseInsensitive)) {
    return {stereo::WriteFileWhole(name, stereo::EncodePfm(field)), {}};
  }
  const stereo::KittiEncoding png = stereo::EncodeKittiPng(field);
  // Empty bytes mean the encoding failed, so nothing is written.
  if (png.bytes.empty()) return {"Cannot write " + name + ": the PNG could not be made.", {}};
  DisparitiesWrite written{stereo::WriteFileWhole(name, png.bytes), {}};
  const std::int64_t lost = png.losses.not_positive + png.losses.too_large;
  // With 3 non-positive and 2 too-large estimates, the note reads "5 estimates written as 0: 3
  // zero, ... 2 above 255.99 px."
  if (lost > 0) {
    written.note = std::to_string(lost) +
                   " estimates written as 0: " + std::to_string(png.losses.not_positive) +
                   " zero, to the right or below 1/512 px, " +
                   std::to_string(png.losses.too_large) + " above 255.99 px.";
  }
  return written;
}

}  // namespace app
