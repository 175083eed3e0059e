#include "matching/picture_planes.h"

#include <algorithm>
#include <utility>

namespace matching {
namespace {

// Whether no colour is negative: then every component is one of the
// colour's bytes, 0 ... 255.
bool NoneNegative(const std::vector<panels::Colour>& pixels) {
  panels::Colour any = 0;
  for (const panels::Colour c : pixels) any |= c;
  return any >= 0;
}

// Each colour's bytes into the byte and the word planes. None of them shares
// memory with another or with the colours; saying so lets the compiler split
// many colours at a time.
void SplitBytes(const panels::Colour* __restrict colours, std::size_t count,
                std::uint8_t* __restrict red_bytes, std::uint8_t* __restrict green_bytes,
                std::uint8_t* __restrict blue_bytes, std::int16_t* __restrict red_words,
                std::int16_t* __restrict green_words, std::int16_t* __restrict blue_words) {
  for (std::size_t k = 0; k < count; ++k) {
    const auto c = static_cast<std::uint32_t>(colours[k]);
    const auto red = static_cast<std::uint8_t>(c);
    const auto green = static_cast<std::uint8_t>(c >> 8);
    const auto blue = static_cast<std::uint8_t>(c >> 16);
    red_bytes[k] = red;
    green_bytes[k] = green;
    blue_bytes[k] = blue;
    red_words[k] = red;
    green_words[k] = green;
    blue_words[k] = blue;
  }
}

std::shared_ptr<const PicturePlanes> Split(const panels::Picture& picture) {
  auto out = std::make_shared<PicturePlanes>();
  out->width = picture.width;
  out->height = picture.height;
  const std::size_t pixels = picture.pixels.size();
  const std::size_t size = out->PlaneSize();
  // Left uninitialised here: every value is set below.
  out->words = AllocateLarge<std::int16_t>(3 * size);
  std::int16_t* const words[3] = {out->words.get(), out->words.get() + size,
                                  out->words.get() + 2 * size};
  for (std::int16_t* w : words) std::fill(w + pixels, w + size, std::int16_t{0});
  const panels::Colour* const colours = picture.pixels.data();
  if (std::int64_t(pixels) > kMaxBytePlanePixels || !NoneNegative(picture.pixels)) {
    for (std::size_t k = 0; k < pixels; ++k) {
      const panels::ColourParts parts = panels::Split(colours[k]);
      words[0][k] = parts.red;
      words[1][k] = parts.green;
      words[2][k] = parts.blue;
    }
    return out;
  }
  out->bytes = AllocateLarge<std::uint8_t>(3 * size);
  std::uint8_t* const bytes[3] = {out->bytes.get(), out->bytes.get() + size,
                                  out->bytes.get() + 2 * size};
  for (std::uint8_t* b : bytes) std::fill(b + pixels, b + size, std::uint8_t{0});
  SplitBytes(colours, pixels, bytes[0], bytes[1], bytes[2], words[0], words[1], words[2]);
  return out;
}

}  // namespace

std::shared_ptr<PlaneStore::Job> PlaneStore::JobFor(const panels::PictureRef& picture) {
  for (const Entry& e : entries_) {
    // A live entry at the same address is this very picture: another picture
    // can take the address only once this one is gone.
    if (e.address == picture.get() && !e.picture.expired()) return e.job;
  }
  std::erase_if(entries_, [](const Entry& e) { return e.picture.expired(); });
  if (entries_.size() == kKeptPictures) entries_.erase(entries_.begin());
  entries_.push_back({picture.get(), picture, std::make_shared<Job>()});
  return entries_.back().job;
}

std::shared_ptr<const PicturePlanes> PlaneStore::Of(const panels::PictureRef& picture) {
  return OfBoth(&picture, nullptr)[0];
}

std::array<std::shared_ptr<const PicturePlanes>, 2> PlaneStore::OfBoth(
    const panels::PictureRef* first, const panels::PictureRef* second) {
  const panels::PictureRef* const pictures[2] = {first, second};
  std::shared_ptr<Job> jobs[2];
  // The first job nobody has claimed, now claimed here; null for none. Called
  // with mutex_ held.
  const auto claim = [&]() -> std::pair<Job*, const panels::Picture*> {
    for (int i = 0; i < 2; ++i) {
      if (jobs[i] && !jobs[i]->claimed) {
        jobs[i]->claimed = true;
        return {jobs[i].get(), pictures[i]->get()};
      }
    }
    return {nullptr, nullptr};
  };
  std::pair<Job*, const panels::Picture*> mine;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < 2; ++i) {
      if (!pictures[i]) continue;
      const panels::PictureRef& p = *pictures[i];
      if (p && !p->Empty() && std::int64_t{p->width} * p->height <= kMaxPlanePixels) {
        jobs[i] = JobFor(p);
      }
    }
    mine = claim();
  }
  // Split what nobody had claimed, then wait for the rest. A job whose entry
  // the store has dropped meanwhile is still split by its claimer.
  while (mine.first) {
    Job* const job = mine.first;
    try {
      job->promise.set_value(Split(*mine.second));
    } catch (...) {
      // A failed split is not kept: the next search tries again.
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::erase_if(entries_, [job](const Entry& e) { return e.job.get() == job; });
      }
      job->promise.set_exception(std::current_exception());
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    mine = claim();
  }
  return {jobs[0] ? jobs[0]->planes.get() : nullptr, jobs[1] ? jobs[1]->planes.get() : nullptr};
}

}  // namespace matching
