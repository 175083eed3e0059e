#pragma once

// Watches on Qt's picture decoders, which fill in what is missing from a
// damaged file instead of failing: they tell a whole picture from a patched one.
#include <QIODevice>
#include <QString>
#include <QtGlobal>

namespace panels {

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
