#pragma once

// Text bound for a terminal, with whatever a file or a file name put into it
// made harmless.
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace stereo {

// `text` with every control character written as \xNN: the C0 controls but
// the line feed, the tab and the carriage return the progress line uses,
// DEL, and the C1 controls U+0080 ... U+009F in UTF-8. Escape sequences in a
// file's content or name can then neither move the cursor nor retitle the
// terminal.
std::string Printable(std::string_view text);

// While it lives, whatever goes to `stream` goes out as Printable text.
class PrintableStream : private std::streambuf {
 public:
  explicit PrintableStream(std::ostream& stream);
  ~PrintableStream() override;
  PrintableStream(const PrintableStream&) = delete;
  PrintableStream& operator=(const PrintableStream&) = delete;

 private:
  int overflow(int c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

  std::ostream& stream_;
  std::streambuf* target_;
  bool lead_pending_ = false;  // a 0xC2 held back: it may start a C1 control
};

}  // namespace stereo
