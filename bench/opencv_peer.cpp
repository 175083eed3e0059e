/*
 * Times OpenCV's StereoBM on the pair when the build defines SDM_HAVE_OPENCV; otherwise the
 * functions answer no OpenCV, zero threads and zero times. Grey copies the picture pixel by pixel
 * into a BGR matrix and lets cvtColor weigh it into one grey channel.
 */
#include "bench/opencv_peer.h"

#include "bench/stopwatch.h"

#if defined(SDM_HAVE_OPENCV)
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace bench {

#if defined(SDM_HAVE_OPENCV)
namespace {

cv::Mat Grey(const panels::Picture& picture) {
  cv::Mat bgr(picture.height, picture.width, CV_8UC3);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const panels::ColourParts c = panels::Split(picture.At(x, y));
      // cv::Vec3b holds blue, green, red in that order, the order COLOR_BGR2GRAY expects below.
      bgr.at<cv::Vec3b>(y, x) =
          cv::Vec3b(static_cast<std::uint8_t>(c.blue), static_cast<std::uint8_t>(c.green),
                    static_cast<std::uint8_t>(c.red));
    }
  }
  cv::Mat grey;
  cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
  return grey;
}

}  // namespace

bool HaveOpenCv() { return true; }
int OpenCvThreads() { return cv::getNumThreads(); }

Times OpenCvBlockMatcherSeconds(const StereoPair& pair, int runs) {
  const cv::Mat left = Grey(*pair.left);
  const cv::Mat right = Grey(*pair.right);
  // The matcher and the output matrix are made once, outside the timed work, so each run times
  // only compute.
  const cv::Ptr<cv::StereoBM> matcher = cv::StereoBM::create(48, 13);
  cv::Mat disparity;
  return FastestTimes(runs, [&] { matcher->compute(left, right, disparity); });
}
#else
bool HaveOpenCv() { return false; }
int OpenCvThreads() { return 0; }
Times OpenCvBlockMatcherSeconds(const StereoPair&, int) { return {}; }
#endif

}  // namespace bench
