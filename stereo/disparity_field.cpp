/*
 * Builds the message for a field whose size differs from the left picture's, writing each size as
 * "width x height pixels".
 */
#include "stereo/disparity_field.h"

namespace stereo {
namespace {

std::string Pixels(FieldSize size) {
  return std::to_string(size.width) + " x " + std::to_string(size.height) + " pixels";
}

}  // namespace

std::string SizeMismatch(const std::string& name, FieldSize holds, FieldSize left) {
  return "Cannot use " + name + ": it holds " + Pixels(holds) + ", the left picture " +
         Pixels(left) + ".";
}

}  // namespace stereo
