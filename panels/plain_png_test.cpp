/*
 * Checks the plain-PNG decoder against Qt's reader through ExpectSameAsQt. That check wants both
 * PNG decoders of LoadPictureData to agree on error text and pixels, and any picture
 * DecodePlainPng takes to equal Qt's. Inputs are PNGs built by hand with every filter, size and
 * channel count; Qt's own PNGs; variants it must leave to Qt; cut, bit-flipped and mismatched
 * files; and the corpus and size limits. Png::Bytes does the filtering and chunking itself, so
 * each IHDR field and chunk can be set apart from the pixels.
 */
#include "panels/plain_png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QImage>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "panels/picture_corpus.h"
#include "panels/picture_file.h"
#include "panels/test_pictures.h"

namespace panels {
namespace {

// Big-endian, as PNG stores its numbers.
void Put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift & 0xFF);
}

// Length, type, data, then a CRC taken over type and data but not the length.
std::string Chunk(const std::string& type, const std::string& data) {
  std::string out;
  Put32(out, static_cast<std::uint32_t>(data.size()));
  const std::string typed = type + data;
  out += typed;
  Put32(out, static_cast<std::uint32_t>(
                 crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
  return out;
}

// Compresses at level 6 into a buffer of compressBound bytes, then trims it to the size compress2
// reports.
std::string Compressed(const std::string& raw) {
  uLongf size = compressBound(uLong(raw.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            uLong(raw.size()), 6);
  out.resize(size);
  return out;
}

// A PNG of `width` x `height` random pixels of `channels` bytes (grey, grey
// and alpha, RGB or RGBA), each row filtered with the filter its index picks (0 to 4 in
// turn, or `filter` for all), made by hand so that every filter is used.
struct Png {
  // Defaults give a 7 x 5 RGB picture with each row using another filter.
  std::uint32_t width = 7, height = 5;
  int channels = 3;
  // The colour type is set apart from `channels`, so a test can make the header disagree with the
  // pixel bytes, as the palette case does.
  int depth = 8, type = 2, interlace = 0;
  int filter = -1;                   // -1: each row another filter
  std::vector<std::string> before;   // chunks between IHDR and IDAT
  std::vector<std::string> between;  // chunks between the two halves of the IDAT data
  std::string after_stream;          // bytes after the zlib stream
  std::uint32_t seed = 1;

  std::string Bytes() const {
    // The same seed always gives the same pixels, so a failing case can be rebuilt.
    std::mt19937 rng(seed);
    const std::size_t row = std::size_t{width} * channels;
    std::vector<unsigned char> image(row * height);
    // Two draws when the first is not a multiple of 7; the extra 255 samples make sums near 255
    // wrap in Average and Paeth.
    for (auto& v : image) v = static_cast<unsigned char>(rng() % 7 == 0 ? 255 : rng() % 256);
    std::string raw;
    for (std::uint32_t y = 0; y < height; ++y) {
      // With `filter` at -1, row 0 is None, row 1 Sub, row 2 Up, row 3 Average, row 4 Paeth, then
      // round again.
      const int f = filter >= 0 ? filter : int(y % 5);
      raw += static_cast<char>(f);
      const unsigned char* cur = image.data() + y * row;
      // The first row has no row above, so b and c read as zero, as the decoder assumes with its
      // zero row.
      const unsigned char* up = y ? cur - row : nullptr;
      for (std::size_t k = 0; k < row; ++k) {
        const int a = k >= std::size_t(channels) ? cur[k - channels] : 0;
        const int b = up ? up[k] : 0;
        const int c = up && k >= std::size_t(channels) ? up[k - channels] : 0;
        // Paeth in its plain form with p = a + b - c, where the decoder uses the rearranged
        // distances, so the two forms are checked against each other.
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        const int paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        // Entries 5 to 7 are zero, so a filter of 5 masked with & 7 stays in range and its row
        // goes out unfiltered under an unknown filter byte.
        const int predictor[] = {0, a, b, (a + b) / 2, paeth, 0, 0, 0};
        // The char cast wraps the difference modulo 256, as PNG filtering does.
        raw += static_cast<char>(cur[k] - predictor[f & 7]);
      }
    }
    std::string ihdr;
    Put32(ihdr, width);
    Put32(ihdr, height);
    // Compression and filter method are both 0, the only values the decoder takes.
    ihdr += {static_cast<char>(depth), static_cast<char>(type), 0, 0, static_cast<char>(interlace)};
    std::string png("\x89PNG\r\n\x1a\n", 8);
    png += Chunk("IHDR", ihdr);
    for (const std::string& c : before) png += c;
    const std::string stream = Compressed(raw) + after_stream;
    // The stream is split over two IDAT chunks, so the decoder must join them, and `between` can
    // put chunks in the gap.
    const std::size_t half = stream.size() / 2;
    png += Chunk("IDAT", stream.substr(0, half));
    for (const std::string& c : between) png += c;
    png += Chunk("IDAT", stream.substr(half));
    return png + Chunk("IEND", "");
  }
};

std::string Encoded(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// The same pixels or the same refusal from either decoder; and where the
// plain decoder takes the file, Qt's reader's very pixels.
void ExpectSameAsQt(const std::string& bytes, const std::string& what) {
  // Tags every failure below with the case's name.
  SCOPED_TRACE(what);
  const PictureLoad qt = LoadPictureData(bytes, what, PngDecoder::kQt);
  const PictureLoad fast = LoadPictureData(bytes, what, PngDecoder::kFast);
  // Equal error texts mean the fast path leaves Qt's wording for every refusal.
  EXPECT_EQ(fast.error, qt.error);
  ASSERT_EQ(fast.picture == nullptr, qt.picture == nullptr);
  if (qt.picture) {
    EXPECT_EQ(fast.picture->width, qt.picture->width);
    EXPECT_EQ(fast.picture->height, qt.picture->height);
    EXPECT_EQ(fast.picture->pixels, qt.picture->pixels);
  }
  // A picture from the plain decoder alone must be Qt's, even where the loader would not use it.
  if (const PictureRef plain = DecodePlainPng(bytes)) {
    ASSERT_TRUE(qt.picture);
    EXPECT_EQ(plain->pixels, qt.picture->pixels);
  }
}

TEST(PlainPng, GivesQtsPixelsForEveryFilterSizeAndChannelCount) {
  for (const int channels : {1, 2, 3, 4}) {
    // Width 1 has no left neighbour after the first pixel; 301 x 17 makes long rows of every
    // filter.
    for (const auto& [w, h] : {std::pair{1u, 1u}, {2u, 9u}, {7u, 5u}, {64u, 33u}, {301u, 17u}}) {
      for (const int filter : {-1, 0, 1, 2, 3, 4}) {
        Png png;
        png.width = w, png.height = h, png.channels = channels;
        // PNG colour types 0, 4, 2 and 6 for grey, grey and alpha, RGB and RGBA.
        png.type = channels == 1 ? 0 : channels == 2 ? 4 : channels == 3 ? 2 : 6;
        // Every size and filter gets its own seed, so no two cases share pixels.
        png.filter = filter, png.seed = w * 31 + h + unsigned(filter + 1);
        const std::string bytes = png.Bytes();
        EXPECT_TRUE(DecodePlainPng(bytes)) << w << "x" << h << " filter " << filter;
        ExpectSameAsQt(bytes, std::to_string(channels) + " channels, " + std::to_string(w) + " x " +
                                  std::to_string(h) + ", filter " + std::to_string(filter));
      }
    }
  }
}

TEST(PlainPng, GivesQtsPixelsForTheTestPicturesAsQtWritesThem) {
  const Picture noise = test_pictures::Noise(97, 61, 5);
  QImage rgb(noise.width, noise.height, QImage::Format_RGB32);
  QImage grey(noise.width, noise.height, QImage::Format_Grayscale8);
  QImage rgba(noise.width, noise.height, QImage::Format_ARGB32);
  for (int y = 0; y < noise.height; ++y) {
    for (int x = 0; x < noise.width; ++x) {
      const ColourParts c = Split(noise.At(x, y));
      rgb.setPixel(x, y, qRgb(c.red, c.green, c.blue));
      // The grey picture takes each pixel's green part as its level.
      grey.setPixel(x, y, qRgb(c.green, c.green, c.green));
      // Every alpha, fully transparent pixels too: their colour is kept.
      rgba.setPixel(x, y, qRgba(c.red, c.green, c.blue, (x * 7 + y) % 256));
    }
  }
  for (const QImage& image : {rgb, grey, rgba}) {
    const std::string bytes = Encoded(image);
    // Qt's own files must be taken by the fast decoder, not only left to Qt's reader.
    EXPECT_TRUE(DecodePlainPng(bytes));
    ExpectSameAsQt(bytes, "Qt's own PNG");
  }
}

TEST(PlainPng, LeavesEveryOtherKindToQtsReader) {
  // A tEXt body is a keyword, a zero byte and the text: 13 bytes with the zero.
  const std::string text = Chunk("tEXt", std::string("Software\0hand", 13));
  const std::string gamma = Chunk("gAMA", std::string("\0\0\xb1\x8f", 4));
  struct Case {
    const char* what;
    Png png;
    bool taken;
  };
  // Builds a default Png with one change applied.
  const auto with = [](auto change) {
    Png png;
    change(png);
    return png;
  };
  // Only text before the pixels is taken: text between IDATs breaks the single run of data, and
  // gAMA and tRNS are not among the chunks the decoder lets pass.
  const Case cases[] = {
      {"text before the pixels", with([&](Png& p) { p.before = {text}; }), true},
      {"text among the pixels", with([&](Png& p) { p.between = {text}; }), false},
      {"gamma", with([&](Png& p) { p.before = {gamma}; }), false},
      {"an unknown critical chunk", with([](Png& p) { p.before = {Chunk("QQQQ", "x")}; }), false},
      {"16-bit", with([](Png& p) { p.depth = 16; }), false},
      {"a palette", with([](Png& p) { p.type = 3, p.channels = 1; }), false},
      {"transparency", with([&](Png& p) { p.before = {Chunk("tRNS", std::string(6, '\0'))}; }),
       false},
      {"interlaced", with([](Png& p) { p.interlace = 1; }), false},
      {"an unknown filter", with([](Png& p) { p.filter = 5; }), false},
      {"bytes after the stream", with([](Png& p) { p.after_stream = "junk"; }), false},
  };
  for (const Case& c : cases) {
    const std::string bytes = c.png.Bytes();
    EXPECT_EQ(DecodePlainPng(bytes) != nullptr, c.taken) << c.what;
    ExpectSameAsQt(bytes, c.what);
  }
  // A cut, a flipped bit in each place, a stream one row short or long.
  const std::string whole = Png().Bytes();
  // Every third byte, so cuts and flips reach the signature, each chunk's length, type, data and
  // CRC; a cut at 0 gives empty input.
  for (std::size_t at = 0; at < whole.size(); at += 3) {
    ExpectSameAsQt(whole.substr(0, at), "cut at " + std::to_string(at));
    std::string flipped = whole;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x10);
    // A flip anywhere fails the signature, a CRC, a length or the chunk order, so the plain
    // decoder refuses it.
    EXPECT_FALSE(DecodePlainPng(flipped)) << "flipped at " << at;
    ExpectSameAsQt(flipped, "flipped at " + std::to_string(at));
  }
  for (const std::uint32_t height : {4u, 6u}) {
    Png other;
    other.height = height;
    std::string bytes = other.Bytes();
    // The header of the 5-row picture over the rows of another height.
    const std::string header = Png().Bytes().substr(0, 33);
    bytes.replace(0, 33, header);
    EXPECT_FALSE(DecodePlainPng(bytes)) << height << " rows";
    ExpectSameAsQt(bytes, std::to_string(height) + " rows under a header of 5");
  }
}

TEST(PlainPng, RefusesAndKeepsEveryLimitAsQtsReaderDoes) {
  // Sound corpus files are compared only; some may be of kinds left to Qt's reader.
  for (const CorpusFile& file : SoundPictures()) ExpectSameAsQt(file.bytes, file.name);
  for (const CorpusFile& file : HostilePictures()) {
    ExpectSameAsQt(file.bytes, file.name);
    EXPECT_FALSE(DecodePlainPng(file.bytes)) << file.name;
  }
  // Over the size limits, whatever the pixels.
  for (const auto& [w, h] : {std::pair{32768u, 1u}, {1u, 32768u}, {8193u, 8193u}}) {
    Png png;
    // One grey channel and filter 0 keep the hand-built file of these large sizes cheap to make.
    png.width = w, png.height = h, png.channels = 1, png.type = 0, png.filter = 0;
    const std::string bytes = png.Bytes();
    EXPECT_FALSE(DecodePlainPng(bytes)) << w << "x" << h;
    const PictureLoad fast = LoadPictureData(bytes, "large.png", PngDecoder::kFast);
    EXPECT_FALSE(fast.picture);
    // The fast loader still refuses with Qt's wording for the size limit, since the plain decoder
    // declines and Qt's reader decides.
    EXPECT_NE(fast.error.find("larger than this program takes"), std::string::npos) << fast.error;
  }
}

}  // namespace
}  // namespace panels
