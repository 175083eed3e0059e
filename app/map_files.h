#pragma once

#include <QString>
#include <QStringList>
#include <string>

#include "stereo/disparity_field.h"

namespace app {

// The file dialog's lists for a truth and for the disparities.
inline constexpr const char* kTruthFilter =
    "Disparity Files (*.pfm *.png)|*.pfm;*.png|All Files (*.*)|*.*|";
inline constexpr const char* kDisparitiesFilter =
    "PFM Files (*.pfm)|*.pfm|KITTI PNG Files (*.png)|*.png|";

// The outcome of writing the disparities: a problem that kept the file from
// being written, or a note on what the file could not hold.
struct DisparitiesWrite {
  std::string problem;
  std::string note;
};

// Writes `field` to `path` whole or not at all, as `disparity-map` writes
// --disp-png for a name ending in ".png" (any case) and --pfm otherwise. A
// path that names one of `inputs` (the pair and the truth), a folder or a
// device is refused and nothing is written.
DisparitiesWrite WriteDisparities(const stereo::DisparityField& field, const QString& path,
                                  const QStringList& inputs);

}  // namespace app
