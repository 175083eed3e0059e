// A dense map of a textured picture and its copy shifted 3 pixels to the left.
#include <stereo_disparity/matching/matching.h>

#include <cstdio>
#include <random>

int main() {
  constexpr int kWidth = 64;
  constexpr int kHeight = 24;
  constexpr int kShift = 3;
  // The fixed seed gives the same random picture on every run.
  std::mt19937 random(7);
  panels::Picture left(kWidth, kHeight, 0);
  for (panels::Colour& pixel : left.pixels) {
    pixel = panels::Rgb(int(random() % 256), int(random() % 256), int(random() % 256));
  }
  panels::Picture right(kWidth, kHeight, 0);
  for (int y = 0; y < kHeight; ++y) {
    // Each right pixel copies the left pixel 3 columns further on, and the last 3 columns of each
    // row keep the starting colour 0.
    for (int x = 0; x + kShift < kWidth; ++x) right.At(x, y) = left.At(x + kShift, y);
  }
  matching::DenseSettings settings;
  settings.num_disparities = 8;
  settings.block_width = settings.block_height = 5;
  const matching::DenseMap map = matching::ComputeDenseMap(left, right, settings, 2);
  // Samples the middle row at column 40, away from the unfilled right-hand columns; the index is
  // 12 * 64 + 40 = 808.
  std::printf("disparity %g px\n", double(map.disparity[std::size_t(kHeight / 2) * kWidth + 40]));
  return 0;
}
