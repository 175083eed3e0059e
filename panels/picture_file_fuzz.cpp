// Feeds arbitrary bytes to the picture reader. Whatever the bytes, it must
// hand back either a picture within the size limits or a reason, and never
// crash, hang or allocate without bound.
#include <QBuffer>
#include <QImageReader>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "panels/picture_file.h"
#include "panels/quiet_decoders.h"

namespace {

// Qt's decoders carry no coverage instrumentation, so the fuzzer cannot see
// how deep an input went. These counts, printed at the end, show that every
// decoder was reached and how often it produced a picture.
struct FormatCount {
  long long seen = 0;
  long long decoded = 0;
};
std::map<std::string, FormatCount> format_counts;

std::string FormatOf(const std::string& bytes) {
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  const std::string format = QImageReader::imageFormat(&buffer).toStdString();
  return format.empty() ? "unknown" : format;
}

void PrintFormatCounts() {
  std::fprintf(stderr, "Formats:");
  for (const auto& [format, count] : format_counts) {
    std::fprintf(stderr, " %s %lld (%lld decoded)", format.c_str(), count.seen, count.decoded);
  }
  std::fprintf(stderr, "\n");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  panels::SilenceQtMessages();
  std::atexit(PrintFormatCounts);
  // JPEG and GIF are decoded by plugins; without them every JPEG or GIF input
  // would end at format detection and the decoders would never be reached.
  const QList<QByteArray> formats = QImageReader::supportedImageFormats();
  for (const char* format : {"bmp", "jpeg", "gif", "png"}) {
    if (!formats.contains(format)) {
      std::fprintf(stderr, "The %s image reader is missing.\n", format);
      std::abort();
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const panels::PictureLoad load = panels::LoadPictureData(bytes, "input");
  FormatCount& count = format_counts[FormatOf(bytes)];
  ++count.seen;
  if (load.picture) ++count.decoded;
  if (!load.picture) {
    if (load.error.rfind("Cannot load input: ", 0) != 0) std::abort();
    return 0;
  }
  const panels::Picture& p = *load.picture;
  if (!load.error.empty() || p.Empty() || p.width > panels::kMaxPictureSide ||
      p.height > panels::kMaxPictureSide ||
      static_cast<long long>(p.width) * p.height > panels::kMaxPicturePixels ||
      p.pixels.size() != static_cast<std::size_t>(p.width) * p.height) {
    std::abort();
  }
  return 0;
}
