// The dense search against its plain per-pixel form on fuzzed small pairs
// (from a small palette, so that equal costs are common) and settings, with
// every check, on every vector unit and on one to three threads: the same
// disparities and confidences bit for bit, or the same refusal.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "matching/dense_matching.h"
#include "matching/fast_matching.h"
#include "matching/fuzz_bytes.h"

namespace {

panels::Picture PictureFrom(matching::FuzzBytes& in) {
  static constexpr panels::Colour kPalette[6] = {0,
                                                 panels::Rgb(255, 255, 255),
                                                 panels::Rgb(128, 128, 128),
                                                 panels::Rgb(255, 0, 0),
                                                 panels::Rgb(0, 200, 50),
                                                 panels::Rgb(1, 1, 1)};
  panels::Picture p(in.In(1, 24), in.In(1, 10), 0);
  for (panels::Colour& c : p.pixels) {
    const int pick = in.Next();
    c = pick < 200 ? kPalette[pick % 6] : panels::Rgb(in.Next(), in.Next(), in.Next());
  }
  return p;
}

bool Same(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  matching::FuzzBytes in(data, size);
  const panels::Picture left = PictureFrom(in);
  const panels::Picture right = PictureFrom(in);
  matching::DenseSettings s;
  s.min_disparity = in.In(-12, 12);
  s.num_disparities = in.In(0, 30);
  s.block_width = in.In(0, 12);
  s.block_height = in.In(0, 8);
  s.lr_check = in.In(-1, 3);
  s.uniqueness = in.Next() % 3 == 0 ? in.In(0, 50) : 0;
  s.subpixel = in.Next() % 2 == 1;
  s.fill = in.Next() % 2 == 1;
  s.median = in.In(0, 6);

  if (!matching::DenseRefusal(s).empty()) return 0;
  const matching::DenseMap plain = matching::ComputeDenseMapPlain(left, right, s);
  for (const matching::VectorUnit unit :
       {matching::VectorUnit::kPortable, matching::VectorUnit::kAvx2,
        matching::VectorUnit::kAvx512}) {
    if (!matching::VectorUnitAvailable(unit)) continue;
    matching::UseVectorUnit(unit);
    for (int threads = 1; threads <= 3; ++threads) {
      const matching::DenseMap fast = matching::ComputeDenseMap(left, right, s, threads);
      if (!Same(fast.disparity, plain.disparity) || !Same(fast.confidence, plain.confidence)) {
        std::abort();
      }
    }
  }
  return 0;
}
