/*
 * Reads and writes greyscale PNGs of one bit depth through Qt, refusing bad input with a message
 * that names the file. ReadHeader judges the signature and the IHDR chunk alone: size limits, the
 * left picture's size, bit depth and colour type. This lets ReadGreyPng read only the first 29
 * bytes and refuse early. It then caps the whole read by a bound derived from the header and hands
 * the bytes to DecodeGreyPng. DecodeGreyPng judges the header again, lets panels::CheckPngChunks
 * look for a cut or damaged chunk, and decodes with Qt through an end-of-data watch before copying
 * rows into 16-bit values.
 */
#include "stereo/grey_png.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <cstring>

#include "panels/decode_watch.h"
#include "panels/picture_file.h"
#include "stereo/file_io.h"

namespace stereo {
namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
// The signature and the first chunk, which must be the 13-byte IHDR.
constexpr std::size_t kHeaderBytes = 8 + 8 + 13;

// PNG numbers are big-endian; the caller must make sure bytes at through at + 3 exist.
std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(bytes[at + k]);
  return v;
}

// Indexed by PNG colour type; the '?' slots and anything outside 0 to 6 are named as unknown.
// Example: bits 8 with type 2 gives "8-bit colours".
std::string Kind(int bits, int colour_type) {
  const char* kinds[] = {"greys",
                         "?",
                         "colours",
                         "palette colours",
                         "greys with transparency",
                         "?",
                         "colours with transparency"};
  const char* kind = colour_type >= 0 && colour_type <= 6 ? kinds[colour_type] : "?";
  if (kind[0] == '?')
    return "an unknown kind of pixel (colour type " + std::to_string(colour_type) + ")";
  return std::to_string(bits) + "-bit " + kind;
}

struct Header {
  FieldSize size;
  std::string refusal;  // the whole message, or empty
};

// Judges the signature and the IHDR chunk at the start of `bytes`.
Header ReadHeader(const std::string& bytes, const std::string& name, int bits,
                  std::optional<FieldSize> left) {
  Header h;
  const auto failure = [&](const std::string& reason) {
    h.refusal = "Cannot read " + name + ": " + reason + ".";
    return h;
  };
  // The signature is compared before the length IHDR needs, so a short file that is not a PNG is
  // called not a PNG rather than cut.
  if (bytes.size() < 8 || bytes.compare(0, 8, kSignature, 8) != 0) {
    return failure("not a PNG file");
  }
  if (bytes.size() < kHeaderBytes) return failure("the file ends before the PNG header does");
  // Bytes 8 to 11 hold the first chunk's length and 12 to 15 its type; IHDR's data must be exactly
  // 13 bytes.
  if (BigEndian(bytes, 8) != 13 || bytes.compare(12, 4, "IHDR") != 0) {
    return failure("the PNG header is damaged (no IHDR chunk first)");
  }
  const std::uint32_t width = BigEndian(bytes, 16);
  const std::uint32_t height = BigEndian(bytes, 20);
  // Values above 0x7FFFFFFF are refused before the int casts below, where they could not be held.
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) {
    return failure("the PNG header has no usable width and height");
  }
  // The product is taken in 64 bits so that two sides each within the limit cannot overflow; the
  // tests expect a 9000 x 9000 header to be refused here.
  if (width > std::uint32_t(panels::kMaxPictureSide) ||
      height > std::uint32_t(panels::kMaxPictureSide) ||
      std::uint64_t(width) * height > std::uint64_t(panels::kMaxPicturePixels)) {
    return failure("the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels, larger than this program takes");
  }
  h.size = {int(width), int(height)};
  // Size is judged before depth and colour type, so a wrong-size PNG of the wrong kind is reported
  // by its size, with SizeMismatch's whole message instead of the "Cannot read" form.
  if (left && (h.size.width != left->width || h.size.height != left->height)) {
    h.refusal = SizeMismatch(name, h.size, *left);
    return h;
  }
  // Byte 24 is the bit depth and byte 25 the colour type; only type 0, plain greys, at exactly
  // `bits` bits is taken.
  const int depth = static_cast<unsigned char>(bytes[24]);
  const int colour_type = static_cast<unsigned char>(bytes[25]);
  if (depth != bits || colour_type != 0) {
    return failure("a PNG of " + Kind(depth, colour_type) + ", where " + std::to_string(bits) +
                   "-bit greys are needed");
  }
  return h;
}

}  // namespace

GreyPngRead DecodeGreyPng(const std::string& bytes, const std::string& name, int bits,
                          std::optional<FieldSize> left) {
  const Header h = ReadHeader(bytes, name, bits, left);
  if (!h.refusal.empty()) return {{}, h.refusal};
  const auto failure = [&name](const std::string& reason) {
    return GreyPngRead{{}, "Cannot read " + name + ": " + reason + "."};
  };

  // Wraps the caller's bytes without copying, so `bytes` must outlive the buffer and the reader;
  // the buffer is opened read-only.
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  // Chunks are checked before Qt decodes, so a cut or a failed check is reported in this program's
  // own words.
  if (const panels::PngCheck chunks = panels::CheckPngChunks(buffer);
      chunks.state == panels::PngChunks::kCut) {
    return failure("the file ends before the picture does");
  } else if (chunks.state == panels::PngChunks::kDamaged) {
    return failure("the PNG data is damaged (its " + chunks.chunk + " chunk fails its check)");
  }
  const panels::DecoderMessageWatch quiet;  // the reason is stated here
  // The reader pulls through the watch, and AskedPastEnd is tested before the read's result, so a
  // cut file is called cut even when Qt also reports an error.
  panels::EndWatch watch(buffer);
  QImageReader reader(&watch, "png");
  panels::LimitDecoderAllocations();
  QImage image;
  const bool read = reader.read(&image) && !image.isNull();
  if (watch.AskedPastEnd()) return failure("the file ends before the picture does");
  if (!read) return failure("the PNG data is damaged (" + reader.errorString().toStdString() + ")");
  // A header of plain greys can still decode to another format, for instance when a transparency
  // chunk adds alpha, so the decoded size and format are checked again.
  const QImage::Format wanted = bits == 16 ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8;
  if (image.width() != h.size.width || image.height() != h.size.height ||
      image.format() != wanted) {
    return failure("the PNG's pixels do not decode to plain " + std::to_string(bits) +
                   "-bit greys (is there a transparency chunk?)");
  }
  GreyPngRead result;
  GreyPicture& p = result.picture;
  p = {h.size.width, h.size.height,
       std::vector<std::uint16_t>(std::size_t(h.size.width) * h.size.height)};
  for (int y = 0; y < p.height; ++y) {
    std::uint16_t* out = p.values.data() + std::size_t(y) * p.width;
    if (bits == 16) {
      // Rows are copied one at a time because a QImage scan line may be padded past width; a
      // 16-bit line already holds native 16-bit values.
      std::memcpy(out, image.constScanLine(y), std::size_t(p.width) * 2);
    } else {
      const uchar* row = image.constScanLine(y);
      for (int x = 0; x < p.width; ++x) out[x] = row[x];
    }
  }
  return result;
}

GreyPngRead ReadGreyPng(const std::string& path, int bits, std::optional<FieldSize> left) {
  const FileHead head = ReadFileHead(path, kHeaderBytes);
  if (!head.error.empty()) return {{}, head.error};
  const Header h = ReadHeader(head.bytes, path, bits, left);
  if (!h.refusal.empty()) return {{}, h.refusal};
  // Stored uncompressed, the pixels take 2 bytes each at most, plus a filter
  // byte per row; room is left for the format's own overhead and side chunks.
  const std::uint64_t pixels = std::uint64_t(h.size.width) * h.size.height;
  // The cap is 3 bytes per pixel, one byte per row and 16 MiB. For 100 x 50 that is 15000 + 50 +
  // 16777216 bytes; a larger file is refused without being read.
  const FileRead file = ReadFileWhole(path, pixels * 3 + h.size.height + (16 << 20));
  if (!file.error.empty()) return {{}, file.error};
  return DecodeGreyPng(file.bytes, path, bits, left);
}

std::string EncodeGreyPng(const GreyPicture& picture, int bits) {
  QImage image(picture.width, picture.height,
               bits == 16 ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8);
  // A QImage Qt could not make yields the empty result, the documented failure.
  if (image.isNull()) return {};
  for (int y = 0; y < picture.height; ++y) {
    const std::uint16_t* row = picture.values.data() + std::size_t(y) * picture.width;
    if (bits == 16) {
      std::memcpy(image.scanLine(y), row, std::size_t(picture.width) * 2);
    } else {
      // Only the low byte of each value is kept at 8 bits, so 300 would be stored as 44.
      for (int x = 0; x < picture.width; ++x) image.scanLine(y)[x] = static_cast<uchar>(row[x]);
    }
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image)) return {};
  return bytes.toStdString();
}

}  // namespace stereo
