#include "panels/plain_png.h"

#include <libdeflate.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "panels/picture_file.h"

namespace panels {
namespace {

constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
constexpr std::uint32_t kMaxChunk = 0x7FFFFFFF;

std::uint32_t BigEndian32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

struct Chunk {
  std::string_view type;
  std::string_view data;
};

// Walks the chunks of a PNG in order, each within the file and matching its
// CRC, handing each to `take` until IEND or until `take` says no. True when
// IEND was reached, whole and sound, without a no.
template <class Take>
bool WalkChunks(std::string_view file, Take take) {
  if (file.substr(0, kSignature.size()) != kSignature) return false;
  std::size_t at = kSignature.size();
  for (;;) {
    if (file.size() - at < 12) return false;
    const auto* head = reinterpret_cast<const unsigned char*>(file.data() + at);
    const std::uint32_t length = BigEndian32(head);
    if (length > kMaxChunk || file.size() - at - 12 < length) return false;
    const std::string_view typed = file.substr(at + 4, 4 + std::size_t{length});
    if (libdeflate_crc32(0, typed.data(), typed.size()) != BigEndian32(head + 8 + length)) {
      return false;
    }
    const Chunk chunk{typed.substr(0, 4), typed.substr(4)};
    if (!take(chunk)) return false;
    if (chunk.type == "IEND") return true;
    at += 12 + std::size_t{length};
  }
}

// Chunks that leave the pixels as they are and that Qt's reader never
// refuses a picture over: the physical pixel size, the time and plain text.
bool Harmless(std::string_view type) { return type == "pHYs" || type == "tIME" || type == "tEXt"; }

struct Header {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int channels = 0;  // 1 grey, 2 grey and alpha, 3 RGB, 4 RGB and alpha
};

// The header of a plain picture: 8-bit grey or RGB, the one compression and
// filter method, not interlaced, within the size limits; channels 0 otherwise.
Header PlainHeader(const Chunk& ihdr) {
  if (ihdr.type != "IHDR" || ihdr.data.size() != 13) return {};
  const auto* d = reinterpret_cast<const unsigned char*>(ihdr.data.data());
  Header h{BigEndian32(d), BigEndian32(d + 4), 0};
  const int depth = d[8], type = d[9], compression = d[10], filter = d[11], interlace = d[12];
  if (depth != 8 || compression != 0 || filter != 0 || interlace != 0) return {};
  if (h.width == 0 || h.height == 0 || h.width > std::uint32_t{kMaxPictureSide} ||
      h.height > std::uint32_t{kMaxPictureSide} ||
      std::uint64_t{h.width} * h.height > std::uint64_t(kMaxPicturePixels)) {
    return {};
  }
  h.channels = type == 0 ? 1 : type == 4 ? 2 : type == 2 ? 3 : type == 6 ? 4 : 0;
  return h;
}

// The predictions of the filters that look to the left: Sub, Average and
// Paeth, from the left, upper and upper-left samples a, b and c. Paeth's
// distances are |p - a| = |b - c|, |p - b| = |a - c| and |p - c| =
// |a + b - 2 c| for p = a + b - c.
template <int kFilter>
int Predicted(int a, int b, int c) {
  if (kFilter == 1) return a;
  if (kFilter == 3) return (a + b) / 2;
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes one of those filters for a row of pixels of kBpp bytes, each
// channel its own chain of left samples.
template <int kBpp, int kFilter>
void UnfilterSamples(unsigned char* row, const unsigned char* prior, std::size_t bytes) {
  int a[kBpp] = {}, c[kBpp] = {};
  for (std::size_t k = 0; k + kBpp <= bytes; k += kBpp) {
    for (int j = 0; j < kBpp; ++j) {
      const int b = prior[k + j];
      a[j] = (row[k + j] + Predicted<kFilter>(a[j], b, c[j])) & 0xFF;
      row[k + j] = static_cast<unsigned char>(a[j]);
      c[j] = b;
    }
  }
}

#if defined(__SSE2__)
// The same for pixels of three or four bytes, the channels of a pixel side
// by side in 16-bit lanes. Reads four bytes a pixel (past a three-byte
// pixel the row goes on, or the buffers are padded); writes only its own.
__m128i Pixel(const unsigned char* p) {
  std::int32_t v;
  std::memcpy(&v, p, sizeof v);
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), _mm_setzero_si128());
}

template <int kBpp>
void PutPixel(unsigned char* p, __m128i v) {
  const std::int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(v, v));
  std::memcpy(p, &bytes, kBpp);
}

__m128i Select(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

__m128i Abs(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

template <int kFilter>
__m128i PredictedPixel(__m128i a, __m128i b, __m128i c) {
  if (kFilter == 1) return a;
  if (kFilter == 3) return _mm_srli_epi16(_mm_add_epi16(a, b), 1);
  const __m128i pa = Abs(_mm_sub_epi16(b, c)), pb = Abs(_mm_sub_epi16(a, c));
  const __m128i pc = Abs(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
  const __m128i least = _mm_min_epi16(_mm_min_epi16(pa, pb), pc);
  return Select(_mm_cmpeq_epi16(least, pa), a, Select(_mm_cmpeq_epi16(least, pb), b, c));
}

template <int kBpp, int kFilter>
void UnfilterPixels(unsigned char* row, const unsigned char* prior, std::size_t bytes) {
  const __m128i low_byte = _mm_set1_epi16(0xFF);
  __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
  for (std::size_t k = 0; k + kBpp <= bytes; k += kBpp) {
    const __m128i b = Pixel(prior + k);
    a = _mm_and_si128(_mm_add_epi16(Pixel(row + k), PredictedPixel<kFilter>(a, b, c)), low_byte);
    PutPixel<kBpp>(row + k, a);
    c = b;
  }
}
#else
template <int kBpp, int kFilter>
void UnfilterPixels(unsigned char* row, const unsigned char* prior, std::size_t bytes) {
  UnfilterSamples<kBpp, kFilter>(row, prior, bytes);
}
#endif

template <int kFilter>
void UnfilterFromLeft(int channels, unsigned char* row, const unsigned char* prior,
                      std::size_t bytes) {
  switch (channels) {
    case 1:
      return UnfilterSamples<1, kFilter>(row, prior, bytes);
    case 2:
      return UnfilterSamples<2, kFilter>(row, prior, bytes);
    case 3:
      return UnfilterPixels<3, kFilter>(row, prior, bytes);
    default:
      return UnfilterPixels<4, kFilter>(row, prior, bytes);
  }
}

// Undoes the filter of one row in place, `prior` the row above as it was
// decoded (zeros above the first); false for an unknown filter. Kept out of
// line, so that the loops keep their samples in registers.
[[gnu::noinline]] bool Unfilter(int filter, int channels, unsigned char* row,
                                const unsigned char* prior, std::size_t bytes) {
  switch (filter) {
    case 0:
      return true;
    case 1:
      UnfilterFromLeft<1>(channels, row, prior, bytes);
      return true;
    case 2:
      for (std::size_t k = 0; k < bytes; ++k)
        row[k] = static_cast<unsigned char>(row[k] + prior[k]);
      return true;
    case 3:
      UnfilterFromLeft<3>(channels, row, prior, bytes);
      return true;
    case 4:
      UnfilterFromLeft<4>(channels, row, prior, bytes);
      return true;
    default:
      return false;
  }
}

struct DecompressorDeleter {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

}  // namespace

PictureRef DecodePlainPng(std::string_view file) {
  // IHDR first, then one run of IDAT chunks among harmless ones, and an
  // empty IEND; the IDAT data joined into one stream on the way.
  enum class Stage { kHeader, kBeforeData, kData, kAfterData } stage = Stage::kHeader;
  Header h;
  std::string stream;
  const bool whole = WalkChunks(file, [&](const Chunk& chunk) {
    if (stage == Stage::kHeader) {
      h = PlainHeader(chunk);
      stage = Stage::kBeforeData;
      return h.channels != 0;
    }
    if (chunk.type == "IDAT") {
      if (stage == Stage::kAfterData) return false;
      stage = Stage::kData;
      stream.append(chunk.data);
      return true;
    }
    if (stage == Stage::kData) stage = Stage::kAfterData;
    if (chunk.type == "IEND") return stage == Stage::kAfterData && chunk.data.empty();
    return Harmless(chunk.type);
  });
  if (!whole) return nullptr;

  const std::size_t row_bytes = std::size_t{h.width} * h.channels;
  const std::size_t raw_size = (row_bytes + 1) * h.height;
  // One byte more than the rows: the last pixel is read as four bytes.
  const std::unique_ptr<unsigned char[]> raw(new unsigned char[raw_size + 1]);
  raw[raw_size] = 0;
  const std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> inflater(
      libdeflate_alloc_decompressor());
  if (!inflater) return nullptr;
  std::size_t used = 0, made = 0;
  // The stream must hold exactly the rows, checksum and all, and end with
  // the last IDAT chunk.
  if (libdeflate_zlib_decompress_ex(inflater.get(), stream.data(), stream.size(), raw.get(),
                                    raw_size, &used, &made) != LIBDEFLATE_SUCCESS ||
      used != stream.size() || made != raw_size) {
    return nullptr;
  }

  auto picture = std::make_shared<Picture>(int(h.width), int(h.height), 0);
  const std::vector<unsigned char> zeros(row_bytes + 1, 0);
  const unsigned char* prior = zeros.data();
  for (std::uint32_t y = 0; y < h.height; ++y) {
    unsigned char* const line = raw.get() + std::size_t{y} * (row_bytes + 1);
    unsigned char* const row = line + 1;
    if (!Unfilter(line[0], h.channels, row, prior, row_bytes)) return nullptr;
    Colour* const out = picture->pixels.data() + std::size_t{y} * h.width;
    // Qt's reader keeps the colour of every pixel and drops its alpha.
    const std::size_t n = h.channels;
    if (n <= 2) {
      for (std::uint32_t x = 0; x < h.width; ++x) {
        out[x] = Rgb(row[n * x], row[n * x], row[n * x]);
      }
    } else {
      for (std::uint32_t x = 0; x < h.width; ++x) {
        out[x] = Rgb(row[n * x], row[n * x + 1], row[n * x + 2]);
      }
    }
    prior = row;
  }
  return picture;
}

}  // namespace panels
