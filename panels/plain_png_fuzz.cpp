// Feeds arbitrary bytes to the plain-PNG decoder and to Qt's reader: where
// the decoder takes the bytes, its pixels must be Qt's, and the picture
// reader with either PNG decoder must give the same pixels or the same
// refusal. Never a crash, a hang or an allocation without bound. Inputs of
// odd length get every chunk's CRC made right first, so that changed bytes
// reach the decoders instead of the CRC check.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "panels/picture_file.h"
#include "panels/plain_png.h"
#include "panels/quiet_decoders.h"

namespace {

std::uint32_t BigEndian32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(b[at + k]);
  return v;
}

// Rewrites the CRC of every whole chunk after the 8-byte signature.
void FixChunkCrcs(std::string& png) {
  for (std::size_t at = 8; png.size() >= at + 12;) {
    const std::uint32_t length = BigEndian32(png, at);
    if (length > png.size() - at - 12) return;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4));
    for (int k = 0; k < 4; ++k) png[at + 8 + length + k] = static_cast<char>(crc >> (24 - 8 * k));
    at += 12 + std::size_t{length};
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  panels::SilenceQtMessages();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (size % 2 == 1) FixChunkCrcs(bytes);
  const panels::PictureRef plain = panels::DecodePlainPng(bytes);
  const panels::PictureLoad qt = panels::LoadPictureData(bytes, "input", panels::PngDecoder::kQt);
  const panels::PictureLoad fast =
      panels::LoadPictureData(bytes, "input", panels::PngDecoder::kFast);
  if (plain && (!qt.picture || plain->width != qt.picture->width ||
                plain->height != qt.picture->height || plain->pixels != qt.picture->pixels)) {
    std::abort();
  }
  if (fast.error != qt.error || (fast.picture == nullptr) != (qt.picture == nullptr)) std::abort();
  if (qt.picture && fast.picture->pixels != qt.picture->pixels) std::abort();
  return 0;
}
