/*
 * Checks that Printable and PrintableStream give the same text for each case. The stream is fed
 * one character at a time, so a 0xC2 and the byte after it arrive in separate writes.
 */
#include "stereo/printable.h"

#include <gtest/gtest.h>

#include <sstream>

namespace stereo {
namespace {

TEST(Printable, EscapesWhatCouldDriveATerminal) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"plain name.png", "plain name.png"},
      {"ndisp=\x1b[2J\x1b]0;owned\x07", "ndisp=\\x1b[2J\\x1b]0;owned\\x07"},
      {"line\nnext\tcolumn\rback", "line\nnext\tcolumn\rback"},
      {std::string("nul\0del\x7f", 8), "nul\\x00del\\x7f"},
      {"csi \xc2\x9b"
       "31m",
       "csi \\xc2\\x9b31m"},
      {"caf\xc3\xa9 \xc2\xb0 \xc2", "caf\xc3\xa9 \xc2\xb0 \xc2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Printable(c.text), c.shown);
    // The same through a stream, written one character at a time.
    std::ostringstream out;
    {
      // The block ends the stream's life before out.str() is read, which releases a trailing lone
      // 0xC2 and restores out's buffer.
      const PrintableStream printable(out);
      for (const char ch : c.text) out << ch;
    }
    EXPECT_EQ(out.str(), c.shown);
  }
}

}  // namespace
}  // namespace stereo
