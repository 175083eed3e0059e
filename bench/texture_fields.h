#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace bench {

// Columns the layers' paint may reach right of the picture.
constexpr int kMargin = 256;

// A colour component from a value: rounded, then held to 0 ... 255.
inline int Clamp255(double v) { return std::clamp(int(std::lround(v)), 0, 255); }

// Two smooth noise fields wide enough for every layer's shifted paint,
// sampled between columns by linear interpolation.
class Fields {
 public:
  Fields(int width, int height, unsigned seed);
  double A(double u, int y) const { return At(a_, u, y); }
  double B(double u, int y) const { return At(b_, u, y); }

 private:
  double At(const std::vector<double>& f, double u, int y) const {
    const int x = std::clamp(int(std::floor(u)), 0, width_ - 2);
    const double t = std::clamp(u - x, 0.0, 1.0);
    const std::size_t at = std::size_t(y) * width_ + x;
    return f[at] * (1 - t) + f[at + 1] * t;
  }
  int width_;
  std::vector<double> a_, b_;
};

}  // namespace bench
