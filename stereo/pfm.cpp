#include "stereo/pfm.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "panels/picture_file.h"
#include "stereo/file_io.h"

namespace stereo {
namespace {

static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559);

// Comments included, a header longer than this is refused.
constexpr std::size_t kMaxHeader = 4096;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The header's tokens: kind, width, height, scale, then the end of the line
// before the pixel data. A "#" where a token would start begins a comment
// that runs to the end of its line.
class HeaderReader {
 public:
  explicit HeaderReader(const std::string& bytes) : bytes_(bytes) {}

  std::string Token() {
    for (;;) {
      while (Within() && IsBlank(bytes_[at_])) ++at_;
      if (!Within() || bytes_[at_] != '#') break;
      while (Within() && bytes_[at_] != '\n' && bytes_[at_] != '\r') ++at_;
    }
    const std::size_t start = at_;
    while (Within() && !IsBlank(bytes_[at_]) && at_ - start < 64) ++at_;
    return bytes_.substr(start, at_ - start);
  }
  // Where the pixel data starts: after the blank that ends the scale, or
  // after a CRLF there unless only the single CR leaves data of the right
  // length. 0 when the header ends without such a blank.
  std::size_t DataOffset(std::uint64_t file_size, std::uint64_t data_size) const {
    if (at_ >= bytes_.size() || !IsBlank(bytes_[at_])) return 0;
    const bool crlf = bytes_[at_] == '\r' && at_ + 1 < bytes_.size() && bytes_[at_ + 1] == '\n';
    if (crlf && file_size != at_ + 1 + data_size) return at_ + 2;
    return at_ + 1;
  }

 private:
  bool Within() const { return at_ < bytes_.size() && at_ < kMaxHeader; }

  const std::string& bytes_;
  std::size_t at_ = 0;
};

bool ParseSide(const std::string& token, int& side) {
  if (token.empty() || token.size() > 9) return false;
  for (char c : token) {
    if (c < '0' || c > '9') return false;
  }
  side = std::stoi(token);
  return side >= 1 && side <= panels::kMaxPictureSide;
}

std::uint32_t ByteSwap(std::uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

struct Header {
  FieldSize size;
  bool little_endian = true;
  std::size_t data_offset = 0;
  std::string reason;  // why the file is refused, or empty
};

// Reads the header from the file's first bytes (or all of them) and checks
// the file's length against it.
Header ReadHeader(const std::string& bytes, std::uint64_t file_size) {
  Header h;
  const auto failure = [&h](const std::string& reason) {
    h.reason = reason;
    return h;
  };
  HeaderReader header(bytes);
  const std::string kind = header.Token();
  if (kind == "PF") return failure("a colour PFM; disparities come in a greyscale one (\"Pf\")");
  if (kind != "Pf") return failure("not a greyscale PFM file (it must start with \"Pf\")");
  int& width = h.size.width;
  int& height = h.size.height;
  if (!ParseSide(header.Token(), width) || !ParseSide(header.Token(), height)) {
    h.size = {};
    return failure("the PFM header has no usable width and height (1 to " +
                   std::to_string(panels::kMaxPictureSide) + " pixels each)");
  }
  if (static_cast<long long>(width) * height > panels::kMaxPicturePixels) {
    return failure("the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels, larger than this program takes");
  }
  const std::string scale_text = header.Token();
  double scale = 0;
  const auto [end, error] =
      std::from_chars(scale_text.data(), scale_text.data() + scale_text.size(), scale);
  const std::uint64_t expected = std::uint64_t(width) * std::uint64_t(height) * 4;
  h.data_offset = header.DataOffset(file_size, expected);
  if (error != std::errc() || end != scale_text.data() + scale_text.size() ||
      !std::isfinite(scale) || scale == 0 || h.data_offset == 0) {
    return failure("the PFM header has no usable scale (a non-zero number)");
  }
  h.little_endian = scale < 0;
  // (A file that shrank after its head was read has no data.)
  const std::uint64_t got = file_size > h.data_offset ? file_size - h.data_offset : 0;
  if (got != expected) {
    return failure("the pixel data holds " + std::to_string(got) + " bytes where " +
                   std::to_string(width) + " x " + std::to_string(height) + " pixels take " +
                   std::to_string(expected));
  }
  return h;
}

}  // namespace

std::string EncodePfm(const DisparityField& field) {
  std::string bytes =
      "Pf\n" + std::to_string(field.width) + " " + std::to_string(field.height) + "\n-1.0\n";
  const std::size_t header = bytes.size();
  bytes.resize(header + field.values.size() * 4);
  char* out = bytes.data() + header;
  for (int y = field.height - 1; y >= 0; --y) {
    for (int x = 0; x < field.width; ++x) {
      std::uint32_t bits = std::bit_cast<std::uint32_t>(field.At(x, y));
      if constexpr (std::endian::native == std::endian::big) bits = ByteSwap(bits);
      std::memcpy(out, &bits, 4);
      out += 4;
    }
  }
  return bytes;
}

PfmRead DecodePfm(const std::string& bytes, const std::string& name) {
  const Header h = ReadHeader(bytes, bytes.size());
  if (!h.reason.empty()) return {{}, "Cannot read " + name + ": " + h.reason + "."};
  const bool swap = h.little_endian != (std::endian::native == std::endian::little);
  const int width = h.size.width;
  const int height = h.size.height;
  PfmRead result;
  DisparityField& field = result.field;
  field = {width, height, std::vector<float>(std::size_t(width) * height)};
  const char* in = bytes.data() + h.data_offset;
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

PfmRead ReadPfm(const std::string& path, std::optional<FieldSize> left) {
  const FileHead head = ReadFileHead(path, kMaxHeader + 2);
  if (!head.error.empty()) return {{}, head.error};
  const Header h = ReadHeader(head.bytes, head.size);
  if (left && h.size.width > 0 && (h.size.width != left->width || h.size.height != left->height)) {
    return {{}, SizeMismatch(path, h.size, *left)};
  }
  if (!h.reason.empty()) return {{}, "Cannot read " + path + ": " + h.reason + "."};
  FileRead file = ReadFileWhole(path, head.size);
  if (!file.error.empty()) return {{}, file.error};
  return DecodePfm(file.bytes, path);
}

}  // namespace stereo
