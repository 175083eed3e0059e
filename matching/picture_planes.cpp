#include "matching/picture_planes.h"

#include <algorithm>
#include <mutex>

namespace matching {
namespace {

// The planes of the pictures searched last, while those pictures live.
struct Cached {
  std::weak_ptr<const panels::Picture> picture;
  std::shared_ptr<const PicturePlanes> planes;
};

// A left and a right picture, and the two a window's run may switch to.
constexpr std::size_t kCachedPictures = 4;

std::shared_ptr<const PicturePlanes> Split(const panels::Picture& picture) {
  auto out = std::make_shared<PicturePlanes>();
  out->width = picture.width;
  out->height = picture.height;
  for (auto& plane : out->plane) plane.resize(picture.pixels.size() + kPlanePadding);
  for (std::size_t k = 0; k < picture.pixels.size(); ++k) {
    const panels::ColourParts parts = panels::Split(picture.pixels[k]);
    out->plane[0][k] = parts.red;
    out->plane[1][k] = parts.green;
    out->plane[2][k] = parts.blue;
  }
  return out;
}

}  // namespace

std::shared_ptr<const PicturePlanes> PlanesOf(const panels::PictureRef& picture) {
  if (!picture || picture->Empty() ||
      std::int64_t{picture->width} * picture->height > kMaxPlanePixels) {
    return nullptr;
  }
  static std::mutex mutex;
  static std::vector<Cached> cache;
  const std::lock_guard<std::mutex> lock(mutex);
  std::erase_if(cache, [](const Cached& c) { return c.picture.expired(); });
  for (const Cached& c : cache) {
    // A live entry at the same address is this very picture.
    if (c.picture.lock() == picture) return c.planes;
  }
  if (cache.size() == kCachedPictures) cache.erase(cache.begin());
  cache.push_back({picture, Split(*picture)});
  return cache.back().planes;
}

}  // namespace matching
