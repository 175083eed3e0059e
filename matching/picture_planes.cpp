#include "matching/picture_planes.h"

#include <algorithm>

namespace matching {
namespace {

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

std::shared_ptr<const PicturePlanes> PlaneStore::Of(const panels::PictureRef& picture) {
  if (!picture || picture->Empty() ||
      std::int64_t{picture->width} * picture->height > kMaxPlanePixels) {
    return nullptr;
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(entries_, [](const Entry& e) { return e.picture.expired(); });
  for (const Entry& e : entries_) {
    // A live entry at the same address is this very picture.
    if (e.picture.lock() == picture) return e.planes;
  }
  if (entries_.size() == kKeptPictures) entries_.erase(entries_.begin());
  entries_.push_back({picture, Split(*picture)});
  return entries_.back().planes;
}

}  // namespace matching
