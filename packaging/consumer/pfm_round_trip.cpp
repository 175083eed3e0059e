// Writes a disparity field as PFM, whole, and reads it back.
#include <stereo_disparity/stereo/file_io.h>
#include <stereo_disparity/stereo/pfm.h>

#include <cstdio>

int main(int argc, char** argv) {
  // Exit code 2 means the one path argument is missing or extra.
  if (argc != 2) return 2;
  // An 8 by 6 field holds 48 values, all 2.5.
  const stereo::DisparityField field{8, 6, std::vector<float>(48, 2.5f)};
  // An empty error text means the write succeeded; any other text is printed and the program exits
  // with 1.
  if (const std::string error = stereo::WriteFileWhole(argv[1], stereo::EncodePfm(field));
      !error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const stereo::PfmRead read = stereo::ReadPfm(argv[1]);
  if (!read.error.empty()) {
    std::fprintf(stderr, "%s\n", read.error.c_str());
    return 1;
  }
  std::printf("read back %d x %d, first %g\n", read.field.width, read.field.height,
              double(read.field.values[0]));
  return 0;
}
