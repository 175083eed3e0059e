// A whole block-matching process with OpenCV, the peer of `disparity-map` for
// timing whole processes: reads both pictures, matches them with StereoBM (48
// disparities, 13 x 13 blocks) on grey and writes the disparities as a PNG.
//   opencv_block_matcher LEFT RIGHT OUT.png
#include <cstdio>
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: opencv_block_matcher LEFT RIGHT OUT.png\n");
    return 2;
  }
  const cv::Mat left = cv::imread(argv[1], cv::IMREAD_GRAYSCALE);
  const cv::Mat right = cv::imread(argv[2], cv::IMREAD_GRAYSCALE);
  if (left.empty() || right.empty() || left.size() != right.size()) {
    std::fprintf(stderr, "cannot read two pictures of one size\n");
    return 1;
  }
  cv::Mat disparity, picture;
  cv::StereoBM::create(48, 13)->compute(left, right, disparity);
  disparity.convertTo(picture, CV_8U, 255.0 / (48 * 16));
  return cv::imwrite(argv[3], picture) ? 0 : 1;
}
