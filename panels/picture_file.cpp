#include "panels/picture_file.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QObject>
#include <chrono>
#include <future>
#include <mutex>
#include <string_view>
#include <thread>

#include "panels/decode_watch.h"
#include "panels/plain_png.h"
#include "panels/whole_file.h"

namespace panels {
namespace {

QString Native(const std::string& path) { return QString::fromStdString(path); }

PictureLoad Failure(const std::string& name, const QString& reason) {
  return {nullptr, "Cannot load " + name + ": " + reason.toStdString()};
}

bool TooLarge(QSize size) {
  return size.width() > kMaxPictureSide || size.height() > kMaxPictureSide ||
         static_cast<long long>(size.width()) * size.height() > kMaxPicturePixels;
}

// A little-endian number of `bytes` bytes at `at` in the first bytes of a file;
// -1 when the file is shorter.
qint64 HeaderNumber(QIODevice& file, int at, int bytes) {
  const qint64 position = file.pos();
  file.seek(0);
  const QByteArray header = file.read(at + bytes);
  file.seek(position);
  if (header.size() < at + bytes) return -1;
  qint64 value = 0;
  for (int k = bytes - 1; k >= 0; --k)
    value = value << 8 | static_cast<unsigned char>(header[at + k]);
  return value;
}

// The logical screen a GIF claims, which is the size of the picture Qt makes
// of it; Qt reports the first frame's size instead.
QSize GifScreen(QIODevice& gif) {
  return {static_cast<int>(HeaderNumber(gif, 6, 2)), static_cast<int>(HeaderNumber(gif, 8, 2))};
}

// Whether a BMP's pixel offset lies after its headers and within the file.
// Qt reads the pixels from just after the headers when the offset is absurd,
// so it has to be checked here.
bool BmpOffsetWithin(QIODevice& bmp) {
  constexpr int kFileHeader = 14;
  const qint64 offset = HeaderNumber(bmp, 10, 4);
  const qint64 info_header = HeaderNumber(bmp, kFileHeader, 4);
  return offset < 0 || info_header < 0 ||
         (offset >= kFileHeader + info_header && offset <= bmp.size());
}

// The plain-PNG decoder's picture of the whole file, or null where it does
// not take the file. A file much larger than its pixels (long text chunks,
// padding) is left to Qt's reader, which reads it piece by piece.
PictureRef PlainPng(QIODevice& source, QSize size) {
  // The filtered rows of an RGBA picture, as stored zlib blocks at worst,
  // and a megabyte of other chunks.
  const qint64 rows = (4LL * size.width() + 1) * size.height();
  const qint64 most = rows + rows / 64 + (1 << 20);
  if (!size.isValid() || source.size() > most) return nullptr;
  const qint64 position = source.pos();
  source.seek(0);
  const QByteArray file = source.readAll();
  source.seek(position);
  return DecodePlainPng(std::string_view(file.constData(), static_cast<std::size_t>(file.size())));
}

PictureLoad Read(QIODevice& source, const std::string& name, PngDecoder png) {
  // The decoder reports damage once per picture, possibly while reading the
  // header for the size, so the warnings are watched from the start.
  const DecoderMessageWatch warnings;
  EndWatch watch(source);
  QImageReader reader(&watch);
  reader.setDecideFormatFromContent(true);
  LimitDecoderAllocations();
  const QByteArray format = reader.format();
  if (format != "bmp" && format != "jpeg" && format != "gif" && format != "png") {
    return Failure(name, "not a BMP, JPEG, GIF or PNG picture.");
  }
  if (format == "png") {
    if (const PngCheck chunks = CheckPngChunks(source); chunks.state == PngChunks::kCut) {
      return Failure(name, "the file ends before the picture does.");
    } else if (chunks.state == PngChunks::kDamaged) {
      return Failure(name, QString("the PNG data is damaged (its %1 chunk fails its check).")
                               .arg(QString::fromStdString(chunks.chunk)));
    }
  }
  const QSize size = format == "gif" ? GifScreen(watch) : reader.size();
  if (size.isValid() && TooLarge(size)) {
    return Failure(name, QString("the picture is %1 x %2 pixels, larger than this program takes.")
                             .arg(size.width())
                             .arg(size.height()));
  }
  if (format == "bmp" && !BmpOffsetWithin(watch)) {
    return Failure(name, "the BMP data is damaged (its pixels would lie outside the file).");
  }
  if (format == "png" && png == PngDecoder::kFast) {
    if (PictureRef picture = PlainPng(source, size)) return {std::move(picture), {}};
  }
  watch.Forget();
  QImage image;
  const bool read = reader.read(&image) && !image.isNull();
  const QString damage = warnings.Damage();
  const bool exact = format == "bmp" || format == "png";
  if (exact ? watch.AskedPastEnd() : watch.ReadAtEnd()) {
    return Failure(name, "the file ends before the picture does.");
  }
  if (!damage.isEmpty()) return Failure(name, "the JPEG data is damaged (" + damage + ").");
  if (!read) {
    return Failure(name, "the " + QString(format).toUpper() + " data is damaged (" +
                             reader.errorString() + ").");
  }
  if (TooLarge(image.size()))
    return Failure(name, "the picture is larger than this program takes.");
  image.convertTo(QImage::Format_RGB32);
  auto picture = std::make_shared<Picture>(image.width(), image.height(), 0);
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      picture->At(x, y) = Rgb(qRed(row[x]), qGreen(row[x]), qBlue(row[x]));
    }
  }
  return {std::move(picture), {}};
}

QImage ToQImage(const Picture& picture) {
  QImage image(picture.width, picture.height, QImage::Format_RGB32);
  for (int y = 0; y < picture.height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < picture.width; ++x) {
      const ColourParts c = Split(picture.At(x, y));
      row[x] = qRgb(c.red, c.green, c.blue);
    }
  }
  return image;
}

std::string Write(const Picture& picture, const std::string& path, const char* format) {
  if (picture.Empty()) return "Cannot save " + path + ": there is nothing to save.";
  // Encoded in memory first: the file is then written whole, every write
  // checked, or not at all.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  // Maps are mostly flat boxes, which zlib's fastest level packs nearly as
  // tightly as its default, in a fraction of the time. Qt maps 0 ... 100
  // onto zlib's levels 0 ... 9; 15 is level 1.
  if (std::string_view(format) == "png") writer.setCompression(15);
  if (!writer.write(ToQImage(picture))) {
    return "Cannot save " + path + ": " + writer.errorString().toStdString() + ".";
  }
  const std::string reason =
      WriteWhole(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  return reason.empty() ? reason : "Cannot save " + path + ": " + reason + ".";
}

}  // namespace

void SettleQtThread(bool caller_lasts) {
  static std::once_flag settled;
  std::call_once(settled, [caller_lasts] {
    if (caller_lasts) {
      const QObject first;
      return;
    }
    std::promise<void> made;
    std::thread([&made] {
      { const QObject first; }
      made.set_value();
      for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
    }).detach();
    made.get_future().wait();
  });
}

PictureLoad LoadPicture(const std::string& path, PngDecoder png) {
  const QFileInfo info(Native(path));
  if (!info.exists()) return Failure(path, "no such file.");
  if (info.isDir()) return Failure(path, "it is a folder, not a picture.");
  // A pipe or a device could block or never end.
  if (!info.isFile()) return Failure(path, "not a plain file.");
  if (info.size() == 0) return Failure(path, "the file is empty.");
  QFile file(Native(path));
  if (!file.open(QIODevice::ReadOnly)) return Failure(path, file.errorString() + ".");
  return Read(file, path, png);
}

PictureLoad LoadPictureData(const std::string& bytes, const std::string& name, PngDecoder png) {
  QByteArray data = QByteArray::fromStdString(bytes);
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  return Read(buffer, name, png);
}

std::string SavePictureBmp(const Picture& picture, const std::string& path) {
  return Write(picture, path, "bmp");
}

std::string SavePictureAs(const Picture& picture, const std::string& path) {
  const QString suffix = QFileInfo(Native(path)).suffix().toLower();
  return Write(picture, path, suffix == "png" ? "png" : "bmp");
}

}  // namespace panels
