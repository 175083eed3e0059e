#pragma once

#include <array>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "matching/large_array.h"
#include "matching/score_kernel.h"
#include "panels/panels.h"

namespace matching {

// A picture's colours split into red, green and blue planes of 16-bit
// components, as panels::Split splits them, row by row from the top, and the
// same components as bytes where every one of them lies in 0 ... 255 (no
// negative colour in the picture) and the picture is not above
// kMaxBytePlanePixels. Each plane is followed by kPlanePadding
// more values (0), so that whole vectors may be read past the end of its last
// row.
constexpr std::size_t kPlanePadding = 64;
static_assert(kPlanePadding >= kBytePadding && kPlanePadding >= kStripPadding);

struct PicturePlanes {
  int width = 0;
  int height = 0;
  // The three planes one after the other, each followed by its padding.
  LargeArray<std::int16_t> words;
  LargeArray<std::uint8_t> bytes;  // null where a component lies outside 0 ... 255

  std::size_t PlaneSize() const { return std::size_t(width) * std::size_t(height) + kPlanePadding; }
  const std::int16_t* Row(int component, int y) const {
    return words.get() + component * PlaneSize() + std::ptrdiff_t(y) * width;
  }
  bool HasBytes() const { return bytes != nullptr; }
  const std::uint8_t* ByteRow(int component, int y) const {
    return bytes.get() + component * PlaneSize() + std::ptrdiff_t(y) * width;
  }
};

// Pictures of more pixels than this are not split ahead: their planes would
// take 1.5 times their own memory again.
constexpr std::int64_t kMaxPlanePixels = std::int64_t{24} << 20;
// Nor are they split into bytes too above this many: both kinds of planes
// together stay within what the 16-bit planes of the largest split picture
// take.
constexpr std::int64_t kMaxBytePlanePixels = std::int64_t{16} << 20;

// The planes of the pictures one run searches, each split once, on first
// use, and shared by every thread of the run. Planes are handed out as
// shared pointers: a search holds them for as long as it reads them, whatever
// the store drops meanwhile. The store keeps no picture alive; it drops the
// planes of pictures that are gone, and keeps at most kKeptPictures.
class PlaneStore {
 public:
  // A left and a right picture, and the two a window's run may switch to.
  static constexpr std::size_t kKeptPictures = 4;

  // The planes of `picture`; null for no picture or one above kMaxPlanePixels.
  std::shared_ptr<const PicturePlanes> Of(const panels::PictureRef& picture);
  // The planes of both pictures (null where a picture is not asked for).
  // Each picture not split yet is split by one of the callers that ask for
  // it, so that two threads asking for the same two pictures at once split
  // one each.
  std::array<std::shared_ptr<const PicturePlanes>, 2> OfBoth(const panels::PictureRef* first,
                                                             const panels::PictureRef* second);

 private:
  // The splitting of one picture: claimed by the caller that does it, and
  // awaited by all.
  struct Job {
    std::promise<std::shared_ptr<const PicturePlanes>> promise;
    std::shared_future<std::shared_ptr<const PicturePlanes>> planes = promise.get_future().share();
    bool claimed = false;
  };
  struct Entry {
    const panels::Picture* address;  // compared before the weak reference is asked
    std::weak_ptr<const panels::Picture> picture;
    std::shared_ptr<Job> job;
  };
  // The job of a live picture's entry, or of a new one. Called with mutex_ held.
  std::shared_ptr<Job> JobFor(const panels::PictureRef& picture);

  std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace matching
