// Feeds arbitrary bytes to the plain-PNG decoder and to Qt's reader: where
// the decoder takes the bytes, its pixels must be Qt's, and the picture
// reader with either PNG decoder must give the same pixels or the same
// refusal. Never a crash, a hang or an allocation without bound.
#include <QtGlobal>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "panels/picture_file.h"
#include "panels/plain_png.h"

namespace {

// The decoders' warnings about damaged input would flood the output.
void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qInstallMessageHandler(Quiet);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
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
