/*
 * Escapes control bytes in text bound for a terminal. Printable and PrintableStream share Escape.
 * A 0xC2 byte only becomes a C1 control with the byte after it, which may come in a later write,
 * so it is held back in a flag. A byte still held at the end is written unchanged. PrintableStream
 * puts itself in place as the stream's buffer and puts the old buffer back when destroyed.
 */
#include "stereo/printable.h"

namespace stereo {
namespace {

constexpr unsigned char kC1Lead = 0xC2;

bool IsC0(unsigned char c) {
  return (c < 0x20 && c != '\n' && c != '\t' && c != '\r') || c == 0x7F;
}
bool IsC1Tail(unsigned char c) { return c >= 0x80 && c <= 0x9F; }

void AppendEscaped(std::string& out, unsigned char c) {
  constexpr char kDigits[] = "0123456789abcdef";
  out += "\\x";
  out += kDigits[c >> 4];
  out += kDigits[c & 15];
}

// Appends `text` to `out` escaped; `lead_pending` carries a 0xC2 from the
// end of one piece of text to the start of the next.
void Escape(std::string_view text, bool& lead_pending, std::string& out) {
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // Only a pending lead followed by 0x80 to 0x9F is escaped, both bytes at once. Any other
    // follower releases the lead unchanged and is then judged itself, so C2 C2 writes the first
    // and holds the second.
    if (lead_pending) {
      lead_pending = false;
      if (IsC1Tail(c)) {
        AppendEscaped(out, kC1Lead);
        AppendEscaped(out, c);
        continue;
      }
      out += static_cast<char>(kC1Lead);
    }
    if (c == kC1Lead) {
      lead_pending = true;
    } else if (IsC0(c)) {
      AppendEscaped(out, c);
    } else {
      out += ch;
    }
  }
}

}  // namespace

std::string Printable(std::string_view text) {
  std::string out;
  bool lead_pending = false;
  Escape(text, lead_pending, out);
  if (lead_pending) out += static_cast<char>(kC1Lead);
  return out;
}

PrintableStream::PrintableStream(std::ostream& stream)
    : stream_(stream), target_(stream.rdbuf(this)) {}

// Releases a held lead byte unchanged, flushes, and gives the stream its own buffer back.
PrintableStream::~PrintableStream() {
  if (lead_pending_) target_->sputc(static_cast<char>(kC1Lead));
  target_->pubsync();
  stream_.rdbuf(target_);
}

int PrintableStream::overflow(int c) {
  // An eof request only asks for a flush, so it reports success without writing.
  if (c == traits_type::eof()) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

std::streamsize PrintableStream::xsputn(const char* s, std::streamsize n) {
  std::string out;
  Escape(std::string_view(s, static_cast<std::size_t>(n)), lead_pending_, out);
  const auto size = static_cast<std::streamsize>(out.size());
  // A short write returns 0, which the ostream takes as a failure. Otherwise the caller's count n
  // is returned, though escaping may have written more bytes.
  return target_->sputn(out.data(), size) == size ? n : 0;
}

int PrintableStream::sync() { return target_->pubsync(); }

}  // namespace stereo
