/*
 * Writes and reads greyscale PFM disparity fields. Encoding writes a text header with scale -1.0,
 * then each float as four little-endian bytes, bottom row first. Decoding reads the header's
 * tokens with HeaderReader and checks the kind, both sides, the pixel count and the scale. It then
 * requires exactly width x height x 4 bytes after the single blank that ends the header. The
 * scale's sign gives the data's byte order: negative means little-endian. ReadPfm caps the file
 * size before decoding.
 */
#include "cli/pfm.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "cli/file_io.h"
#include "panels/picture_file.h"

namespace cli {
namespace {

// bit_cast between float and uint32 needs equal sizes, and IEEE layout makes the copied bits the
// 32-bit floats that PFM stores.
static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559);

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The header's tokens: kind, width, height, scale, then exactly one blank
// before the pixel data.
class HeaderReader {
 public:
  explicit HeaderReader(const std::string& bytes) : bytes_(bytes) {}

  // Blanks are skipped only within the first kMaxHeader bytes, and a token stops after 64
  // characters. At the end of the data it returns an empty token, which ParseSide and from_chars
  // both refuse.
  std::string Token() {
    while (at_ < bytes_.size() && IsBlank(bytes_[at_]) && at_ < kMaxHeader) ++at_;
    const std::size_t start = at_;
    while (at_ < bytes_.size() && !IsBlank(bytes_[at_]) && at_ - start < 64) ++at_;
    return bytes_.substr(start, at_ - start);
  }
  // The blank that ends the header; the pixel data starts after it.
  bool EndOfHeader() {
    // Exactly one blank is consumed. Any further blank would be counted as pixel data, and the
    // length check would then refuse the file.
    if (at_ >= bytes_.size() || !IsBlank(bytes_[at_])) return false;
    ++at_;
    return true;
  }
  std::size_t Offset() const { return at_; }

 private:
  static constexpr std::size_t kMaxHeader = 1024;
  const std::string& bytes_;
  std::size_t at_ = 0;
};

bool ParseSide(const std::string& token, int& side) {
  // Nine digits at most keep stoi within int (999999999 < 2^31). Signs, spaces and empty text fail
  // the digit check.
  if (token.empty() || token.size() > 9) return false;
  for (char c : token) {
    if (c < '0' || c > '9') return false;
  }
  side = std::stoi(token);
  return side >= 1 && side <= panels::kMaxPictureSide;
}

std::uint32_t ByteSwap(std::uint32_t v) {
  // Reverses the four bytes, e.g. 0x11223344 becomes 0x44332211.
  return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

}  // namespace

std::string EncodePfm(const DisparityField& field) {
  std::string bytes =
      "Pf\n" + std::to_string(field.width) + " " + std::to_string(field.height) + "\n-1.0\n";
  const std::size_t header = bytes.size();
  bytes.resize(header + field.values.size() * 4);
  char* out = bytes.data() + header;
  // Rows go from y = height - 1 down to 0, because PFM stores the bottom row first.
  for (int y = field.height - 1; y >= 0; --y) {
    for (int x = 0; x < field.width; ++x) {
      std::uint32_t bits = std::bit_cast<std::uint32_t>(field.At(x, y));
      // Swapping on big-endian machines keeps the data little-endian, as the -1.0 scale declares.
      if constexpr (std::endian::native == std::endian::big) bits = ByteSwap(bits);
      std::memcpy(out, &bits, 4);
      out += 4;
    }
  }
  return bytes;
}

PfmRead DecodePfm(const std::string& bytes, const std::string& name) {
  const auto failure = [&name](const std::string& reason) {
    return PfmRead{{}, "Cannot read " + name + ": " + reason + "."};
  };
  HeaderReader header(bytes);
  const std::string kind = header.Token();
  if (kind == "PF") return failure("a colour PFM; disparities come in a greyscale one (\"Pf\")");
  if (kind != "Pf") return failure("not a greyscale PFM file (it must start with \"Pf\")");
  int width = 0;
  int height = 0;
  if (!ParseSide(header.Token(), width) || !ParseSide(header.Token(), height)) {
    return failure("the PFM header has no usable width and height (1 to " +
                   std::to_string(panels::kMaxPictureSide) + " pixels each)");
  }
  // The product is taken in long long so that two valid sides cannot overflow int.
  if (static_cast<long long>(width) * height > panels::kMaxPicturePixels) {
    return failure("the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels, larger than this program takes");
  }
  const std::string scale_text = header.Token();
  double scale = 0;
  const auto [end, error] =
      std::from_chars(scale_text.data(), scale_text.data() + scale_text.size(), scale);
  if (error != std::errc() || end != scale_text.data() + scale_text.size() ||
      !std::isfinite(scale) || scale == 0 || !header.EndOfHeader()) {
    return failure("the PFM header has no usable scale (a non-zero number)");
  }
  const std::size_t expected = std::size_t(width) * std::size_t(height) * 4;
  // Offset never passes bytes.size(), because Token and EndOfHeader stop at the end, so this
  // subtraction cannot wrap.
  const std::size_t got = bytes.size() - header.Offset();
  if (got != expected) {
    return failure("the pixel data holds " + std::to_string(got) + " bytes where " +
                   std::to_string(width) + " x " + std::to_string(height) + " pixels take " +
                   std::to_string(expected));
  }
  // A negative scale means little-endian data. Bytes are swapped when the data's order differs
  // from the machine's. E.g. scale -1.0 on a little-endian machine gives true != true, so no swap;
  // scale 1.0 gives false != true, so a swap.
  const bool swap = (scale < 0) != (std::endian::native == std::endian::little);
  PfmRead result;
  DisparityField& field = result.field;
  field = {width, height, std::vector<float>(std::size_t(width) * height)};
  const char* in = bytes.data() + header.Offset();
  // Mirrors EncodePfm: the first row in the file fills y = height - 1.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t bits = 0;
      std::memcpy(&bits, in, 4);
      in += 4;
      field.At(x, y) = std::bit_cast<float>(swap ? ByteSwap(bits) : bits);
    }
  }
  return result;
}

PfmRead ReadPfm(const std::string& path) {
  // Allows 4096 bytes for the header plus the largest pixel data the decoder would accept.
  constexpr std::size_t kMaxBytes = 4096 + std::size_t(panels::kMaxPicturePixels) * 4;
  FileRead file = ReadFileWhole(path, kMaxBytes);
  if (!file.error.empty()) return {{}, file.error};
  return DecodePfm(file.bytes, path);
}

}  // namespace cli
