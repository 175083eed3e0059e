/*
 * Builds in memory a set of picture files that should load and a set that should be refused, each
 * paired with the words its refusal must contain. Sound files are a 64 x 48 gradient encoded by
 * Qt, plus a GIF assembled by hand. Hostile files are made from them by cutting, patching header
 * fields at fixed offsets or flipping a byte. WritePictureCorpus writes both sets into subfolders,
 * adding a folder and a named pipe that carry picture names.
 */
#include "panels/picture_corpus.h"

#include <sys/stat.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdint>

namespace panels {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

QImage Gradient() {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  for (int y = 0; y < kHeight; ++y) {
    // x * 4 reaches 252 and y * 5 reaches 235, so both stay within a byte; the third channel is
    // masked to fit.
    for (int x = 0; x < kWidth; ++x) image.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) & 0xFF));
  }
  return image;
}

std::string Encode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // 90 is the quality argument passed to Qt for every format.
  image.save(&buffer, format, 90);
  return bytes.toStdString();
}

// Writes least significant byte first.
void Put16(std::string& b, std::size_t at, std::uint16_t v) {
  b[at] = char(v & 0xFF), b[at + 1] = char(v >> 8);
}
void Put32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = char((v >> (8 * k)) & 0xFF);
}
// Writes most significant byte first, the order PNG header fields use.
void Put32BigEndian(std::string& b, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = char((v >> (24 - 8 * k)) & 0xFF);
}

// Keeps the first half, so the file ends partway through the picture data.
std::string Half(const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }

// A GIF with a 256-colour table whose pixel codes are written without
// compression: 9-bit codes, and a clear code before the code table would grow.
std::string Gif(int width, int height) {
  std::string g = "GIF89a";
  auto add16 = [&g](int v) { g += char(v & 0xFF), g += char((v >> 8) & 0xFF); };
  add16(width);
  add16(height);
  g += {char(0xF7), 0, 0};
  for (int i = 0; i < 256; ++i) g += {char(i), char(255 - i), char(i * 7)};
  g += ',';
  add16(0), add16(0), add16(width), add16(height);
  g += {0, 8};
  std::string codes;
  std::uint32_t bits = 0;
  int bit_count = 0;
  // Packs 9-bit codes least significant bit first and emits every whole byte. After the first
  // code, one byte goes out and 1 bit waits for the next code.
  auto code = [&](std::uint32_t c) {
    bits |= c << bit_count;
    for (bit_count += 9; bit_count >= 8; bit_count -= 8, bits >>= 8) codes += char(bits & 0xFF);
  };
  constexpr std::uint32_t kClear = 256, kEnd = 257;
  code(kClear);
  for (int i = 0; i < width * height; ++i) {
    if (i % 250 == 249) code(kClear);
    code((i * 13) & 0xFF);
  }
  code(kEnd);
  // Flushes the leftover bits of the last code as a final, partly used byte.
  if (bit_count > 0) codes += char(bits & 0xFF);
  // Splits the codes into sub-blocks of at most 255 bytes, each preceded by its length.
  for (std::size_t k = 0; k < codes.size(); k += 255) {
    const std::string block = codes.substr(k, 255);
    g += char(block.size()) + block;
  }
  g += {0, ';'};
  return g;
}

std::uint32_t Crc32(const std::string& bytes, std::size_t from, std::size_t count) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = from; i < from + count; ++i) {
    crc ^= static_cast<unsigned char>(bytes[i]);
    // Bitwise CRC-32 with the reflected polynomial: it starts from all ones and inverts the
    // result.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

// Offsets of the fields patched below.
constexpr std::size_t kBmpPixelOffset = 10, kBmpWidth = 18, kBmpHeight = 22;
constexpr std::size_t kGifScreen = 6;
constexpr std::size_t kPngWidth = 16, kPngCrc = 29;

std::string Bmp(std::int32_t width, std::int32_t height, std::uint32_t pixel_offset) {
  std::string b = Encode(Gradient(), "BMP");
  // Values go through uint32 so that negative sizes keep their two's-complement bytes. A negative
  // height is the top-down layout.
  Put32(b, kBmpWidth, static_cast<std::uint32_t>(width));
  Put32(b, kBmpHeight, static_cast<std::uint32_t>(height));
  Put32(b, kBmpPixelOffset, pixel_offset);
  return b;
}

// A JPEG whose frame header claims another size.
std::string Jpeg(std::uint16_t width, std::uint16_t height) {
  std::string j = Encode(Gradient(), "JPEG");
  const std::size_t frame = j.find("\xFF\xC0");
  // The bytes are swapped because Put16 writes low byte first. 3000 is 0x0BB8, which becomes
  // 0xB80B and is stored as 0B B8, big-endian.
  Put16(j, frame + 5, static_cast<std::uint16_t>((height >> 8) | (height << 8)));
  Put16(j, frame + 7, static_cast<std::uint16_t>((width >> 8) | (width << 8)));
  return j;
}

// A JPEG with padding before its frame header (the decoder's first warning)
// and a frame that claims far more than its data holds.
std::string PaddedJpeg(std::uint16_t width, std::uint16_t height) {
  std::string j = Jpeg(width, height);
  // Inserts four zero bytes just before the frame marker.
  return j.insert(j.find("\xFF\xC0"), std::string(4, '\0'));
}

std::string Png(std::uint32_t width, std::uint32_t height) {
  std::string p = Encode(Gradient(), "PNG");
  Put32BigEndian(p, kPngWidth, width);
  Put32BigEndian(p, kPngWidth + 4, height);
  // The checksum covers the 17 bytes from offset 12, the header chunk's type and data. It is
  // stored right after them, at 12 + 17 = 29, so the patched size passes the chunk check.
  Put32BigEndian(p, kPngCrc, Crc32(p, 12, 17));
  return p;
}

std::string GifScreen(int width, int height) {
  std::string g = Gif(kWidth, kHeight);
  // Changes only the logical screen size; the frame itself stays 64 x 48.
  Put16(g, kGifScreen, static_cast<std::uint16_t>(width));
  Put16(g, kGifScreen + 2, static_cast<std::uint16_t>(height));
  return g;
}

}  // namespace

std::vector<CorpusFile> SoundPictures() {
  const std::string bmp = Encode(Gradient(), "BMP");
  return {
      {"gradient.bmp", bmp, ""},
      {"top-down.bmp", Bmp(kWidth, -kHeight, 54), ""},
      {"gradient.jpg", Encode(Gradient(), "JPEG"), ""},
      {"gradient.gif", Gif(kWidth, kHeight), ""},
      {"gradient.png", Encode(Gradient(), "PNG"), ""},
  };
}

// `bytes` with the byte at `at` inverted.
std::string Flipped(std::string bytes, std::size_t at) {
  // `at` must lie inside `bytes`.
  bytes[at] = static_cast<char>(~bytes[at]);
  return bytes;
}

std::vector<CorpusFile> HostilePictures() {
  const std::string bmp = Encode(Gradient(), "BMP");
  const std::string jpeg = Encode(Gradient(), "JPEG");
  const std::string gif = Gif(kWidth, kHeight);
  const std::string png = Encode(Gradient(), "PNG");
  const std::string larger = "larger than this program takes";
  const std::string cut = "the file ends before the picture does";
  return {
      {"empty.bmp", "", "the file is empty"},
      {"empty.jpg", "", "the file is empty"},
      {"empty.gif", "", "the file is empty"},
      {"text.jpg", "This is a text file, not a picture.\n", "not a BMP, JPEG, GIF or PNG picture"},
      {"xpm.bmp", "/* XPM */\nstatic char* p[] = {\"1 1 1 1\", \"a c #000000\", \"a\"};\n",
       "not a BMP, JPEG, GIF or PNG picture"},
      {"truncated.bmp", Half(bmp), cut},
      {"header-only.bmp", bmp.substr(0, 54), "damaged"},
      {"cut-header.bmp", bmp.substr(0, 30), "damaged"},
      {"negative-width.bmp", Bmp(-kWidth, kHeight, 54), "damaged"},
      {"lowest-height.bmp", Bmp(kWidth, INT32_MIN, 54), "damaged"},
      {"offset-in-header.bmp", Bmp(kWidth, kHeight, 14), "damaged"},
      {"absurd-offset.bmp", Bmp(kWidth, kHeight, 0xFFFFFFF0), "damaged"},
      {"huge.bmp", Bmp(65535, 65535, 54), "damaged"},
      {"huge-top-down.bmp", Bmp(70000, -70000, 54), "damaged"},
      {"truncated.jpg", Half(jpeg), cut},
      {"header-only.jpg", jpeg.substr(0, jpeg.find("\xFF\xDA")), "damaged"},
      {"huge.jpg", Jpeg(65500, 65500), larger},
      {"beyond-jpeg.jpg", Jpeg(65535, 65535), "damaged"},
      {"no-size.jpg", Jpeg(0, 0), "damaged"},
      {"short-data.jpg", Jpeg(4000, 3000), "premature end of data segment"},
      {"padded-short-data.jpg", PaddedJpeg(4000, 3000), "4 extraneous bytes before marker 0xc0"},
      {"truncated.gif", Half(gif), cut},
      {"header-only.gif", gif.substr(0, 13), cut},
      {"huge-screen.gif", GifScreen(65535, 65535), larger},
      {"truncated.png", Half(png), cut},
      {"damaged-data.png", Flipped(png, png.find("IDAT") + 8), "its IDAT chunk fails its check"},
      {"huge.png", Png(100000, 100000), larger},
  };
}

std::string WritePictureCorpus(const std::string& dir) {
  const QDir root(QString::fromStdString(dir));
  // The second path makes a folder named like a BMP and, along the way, the hostile folder itself.
  for (const char* sub : {"sound", "hostile/folder.bmp"}) {
    if (!root.mkpath(sub)) return "Cannot make " + dir + "/" + sub;
  }
  // Stops at the first file it cannot open or write completely and returns that file's name in the
  // message.
  const auto write = [&root](const char* sub, const std::vector<CorpusFile>& files) {
    for (const CorpusFile& f : files) {
      QFile out(root.filePath(QString(sub) + "/" + QString::fromStdString(f.name)));
      if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
          out.write(f.bytes.data(), static_cast<qint64>(f.bytes.size())) !=
              static_cast<qint64>(f.bytes.size())) {
        return "Cannot write " + out.fileName().toStdString();
      }
    }
    return std::string();
  };
  std::string error = write("sound", SoundPictures());
  // Hostile files are written only if all the sound files were.
  if (error.empty()) error = write("hostile", HostilePictures());
  const std::string pipe = root.filePath("hostile/pipe.gif").toStdString();
  // The pipe is made only when nothing exists at that path, so writing into the same folder again
  // does not fail on it.
  if (error.empty() && !QFileInfo::exists(QString::fromStdString(pipe)) &&
      mkfifo(pipe.c_str(), 0600) != 0) {
    error = "Cannot make the pipe " + pipe;
  }
  return error;
}

}  // namespace panels
