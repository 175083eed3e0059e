// Feeds arbitrary bytes to the reader of Middlebury's masks. Whatever the
// bytes, it must hand back either a mask of the size the header gives, within
// the limits, holding only 0, 128 and 255, or a reason naming the input;
// never crash, hang or allocate without bound.
#include <QtGlobal>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cli/mask.h"
#include "panels/picture_file.h"

namespace {

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qInstallMessageHandler(Quiet);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const cli::MaskRead read = cli::DecodeMask(bytes, "input", std::nullopt);
  if (!read.error.empty()) {
    if (read.error.rfind("Cannot read input: ", 0) != 0) std::abort();
    return 0;
  }
  const cli::Mask& m = read.mask;
  if (m.width < 1 || m.height < 1 || m.width > panels::kMaxPictureSide ||
      m.height > panels::kMaxPictureSide ||
      static_cast<long long>(m.width) * m.height > panels::kMaxPicturePixels ||
      m.values.size() != static_cast<std::size_t>(m.width) * m.height) {
    std::abort();
  }
  for (std::uint8_t v : m.values) {
    if (v != cli::kMaskNonOccluded && v != cli::kMaskOccluded && v != cli::kMaskInvalid) {
      std::abort();
    }
  }
  return 0;
}
