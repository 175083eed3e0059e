#include "panels/picture_file.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace panels {
namespace {

// Decoders may allocate a little more than the pixels themselves.
constexpr int kAllocationLimitMb = 320;

QString Native(const std::string& path) { return QString::fromStdString(path); }

PictureLoad Failure(const std::string& name, const QString& reason) {
  return {nullptr, "Cannot load " + name + ": " + reason.toStdString()};
}

PictureLoad Read(QImageReader& reader, const std::string& name) {
  reader.setDecideFormatFromContent(true);
  QImageReader::setAllocationLimit(kAllocationLimitMb);
  const QByteArray format = reader.format();
  if (format.isEmpty()) return Failure(name, "not a BMP, JPEG, GIF or PNG picture.");
  if (format != "bmp" && format != "jpeg" && format != "gif" && format != "png") {
    return Failure(name, "not a BMP, JPEG, GIF or PNG picture.");
  }
  const QSize size = reader.size();
  if (size.isValid() &&
      (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide ||
       static_cast<long long>(size.width()) * size.height() > kMaxPicturePixels)) {
    return Failure(name, QString("the picture is %1 x %2 pixels, larger than this program takes.")
                             .arg(size.width())
                             .arg(size.height()));
  }
  QImage image;
  if (!reader.read(&image) || image.isNull()) return Failure(name, reader.errorString() + ".");
  if (image.width() > kMaxPictureSide || image.height() > kMaxPictureSide ||
      static_cast<long long>(image.width()) * image.height() > kMaxPicturePixels) {
    return Failure(name, "the picture is larger than this program takes.");
  }
  image = image.convertToFormat(QImage::Format_RGB32);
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
      const Colour c = picture.At(x, y);
      row[x] = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
  }
  return image;
}

std::string Write(const Picture& picture, const std::string& path, const char* format) {
  const QString file = Native(path);
  if (picture.Empty()) return "Cannot save " + path + ": there is nothing to save.";
  if (QFileInfo(file).isDir()) return "Cannot save " + path + ": it is a folder.";
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) {
    return "Cannot save " + path + ": " + out.errorString().toStdString() + ".";
  }
  QImageWriter writer(&out, format);
  if (!writer.write(ToQImage(picture))) {
    out.cancelWriting();
    return "Cannot save " + path + ": " + writer.errorString().toStdString() + ".";
  }
  if (!out.commit()) return "Cannot save " + path + ": " + out.errorString().toStdString() + ".";
  return {};
}

}  // namespace

PictureLoad LoadPicture(const std::string& path) {
  const QFileInfo info(Native(path));
  if (!info.exists()) return Failure(path, "no such file.");
  if (info.isDir()) return Failure(path, "it is a folder, not a picture.");
  if (info.size() == 0) return Failure(path, "the file is empty.");
  QImageReader reader(Native(path));
  return Read(reader, path);
}

PictureLoad LoadPictureData(const std::string& bytes, const std::string& name) {
  QByteArray data = QByteArray::fromStdString(bytes);
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  return Read(reader, name);
}

std::string SavePictureBmp(const Picture& picture, const std::string& path) {
  return Write(picture, path, "bmp");
}

std::string SavePictureAs(const Picture& picture, const std::string& path) {
  const QString suffix = QFileInfo(Native(path)).suffix().toLower();
  return Write(picture, path, suffix == "png" ? "png" : "bmp");
}

}  // namespace panels
