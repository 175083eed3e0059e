#pragma once

// Watches on Qt's picture decoders, which fill in what is missing from a
// damaged file instead of failing: they tell a whole picture from a patched one.
#include <QIODevice>
#include <QString>
#include <QtGlobal>
#include <string>

namespace panels {

// The most a decoder may allocate for one picture, set for every decoder of
// the process once, before the first decodes (Qt keeps it in one plain global).
void LimitDecoderAllocations();

// What a walk over a PNG's chunks found.
enum class PngChunks { kWhole, kCut, kDamaged };

struct PngCheck {
  PngChunks state = PngChunks::kWhole;
  std::string chunk;  // the chunk that fails its check, when damaged
};

// Walks the chunks of a PNG from its signature to IEND, each within the file
// and matching its CRC, and leaves the position where it was. libpng tells
// of a cut or damaged chunk only on the terminal, so it is looked for here
// first, and the reason is given with the refusal.
PngCheck CheckPngChunks(QIODevice& png);

// Passes reads through to the file or buffer underneath and notes whether the
// decoder asked for bytes that are not there: the way a truncated file is
// told from a whole one.
class EndWatch : public QIODevice {
 public:
  explicit EndWatch(QIODevice& source);
  bool isSequential() const override { return false; }
  qint64 size() const override { return source_.size(); }
  bool seek(qint64 pos) override;

  void Forget() { asked_past_end_ = read_at_end_ = false; }
  // A read reached beyond the last byte (BMP and PNG read exactly what they
  // need).
  bool AskedPastEnd() const { return asked_past_end_; }
  // A read started at the end (JPEG and GIF read in chunks, and ask once more
  // only when the data stopped short).
  bool ReadAtEnd() const { return read_at_end_; }

 protected:
  qint64 readData(char* data, qint64 max) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QIODevice& source_;
  bool asked_past_end_ = false;
  bool read_at_end_ = false;
};

// While it lives, keeps the picture decoders' messages (category
// qt.gui.imageio and below) off the output, since the reader states its own
// reason, and notes the first sign of damage that the JPEG decoder reports:
// it fills what it cannot decode with grey and says so only in a warning.
// Every other message reaches the handler that was there before. Watches in
// several threads at once each note their own thread's decoder.
class DecoderMessageWatch {
 public:
  DecoderMessageWatch();
  ~DecoderMessageWatch();
  DecoderMessageWatch(const DecoderMessageWatch&) = delete;
  DecoderMessageWatch& operator=(const DecoderMessageWatch&) = delete;

  // The decoder's words, or empty when it reported no damage.
  QString Damage() const;
};

}  // namespace panels
