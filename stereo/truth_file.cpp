/*
 * Chooses a truth reader from the file's leading bytes: a PNG signature goes to the KITTI reader,
 * a "Pf" or "PF" header to the PFM reader, and anything else fails with a message.
 */
#include "stereo/truth_file.h"

#include "stereo/file_io.h"
#include "stereo/kitti_png.h"
#include "stereo/pfm.h"

namespace stereo {

FieldRead ReadTruth(const std::string& path, std::optional<FieldSize> left) {
  const FileHead head = ReadFileHead(path, 8);
  if (!head.error.empty()) return {{}, head.error};
  if (head.bytes.rfind("\x89PNG", 0) == 0) return ReadKittiPng(path, left);
  if (head.bytes.rfind("Pf", 0) == 0 || head.bytes.rfind("PF", 0) == 0) {
    return ReadPfm(path, left);
  }
  return {{},
          "Cannot read " + path +
              ": neither a PFM nor a PNG file (a truth comes as a greyscale PFM or as "
              "KITTI's 16-bit PNG)."};
}

}  // namespace stereo
