#include "panels/decode_watch.h"

#include <zlib.h>

#include <QImageReader>
#include <array>
#include <atomic>
#include <mutex>

namespace panels {

EndWatch::EndWatch(QIODevice& source) : source_(source) {
  open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool EndWatch::seek(qint64 pos) {
  if (pos > size()) asked_past_end_ = read_at_end_ = true;
  return source_.seek(pos) && QIODevice::seek(pos);
}

qint64 EndWatch::readData(char* data, qint64 max) {
  const qint64 left = source_.size() - source_.pos();
  if (max > left) asked_past_end_ = true;
  if (max > 0 && left <= 0) read_at_end_ = true;
  return source_.read(data, max);
}

void LimitDecoderAllocations() {
  // Decoders may allocate a little more than the pixels themselves.
  constexpr int kAllocationLimitMb = 320;
  static std::once_flag limit_set;
  std::call_once(limit_set, [] { QImageReader::setAllocationLimit(kAllocationLimitMb); });
}

PngCheck CheckPngChunks(QIODevice& png) {
  constexpr qint64 kSignatureBytes = 8;
  constexpr std::uint32_t kMaxChunk = 0x7FFFFFFF;
  const qint64 position = png.pos();
  const auto result = [&png, position](PngChunks state, std::string chunk = {}) {
    png.seek(position);
    return PngCheck{state, std::move(chunk)};
  };
  const auto number = [](const char* b) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(b[k]);
    return v;
  };
  if (!png.seek(kSignatureBytes)) return result(PngChunks::kCut);
  std::array<char, 1 << 16> buffer{};
  for (;;) {
    char head[8];
    if (png.read(head, 8) != 8) return result(PngChunks::kCut);
    const std::uint32_t length = number(head);
    const std::string type(head + 4, 4);
    if (length > kMaxChunk) return result(PngChunks::kDamaged, type);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(head + 4), 4);
    for (std::uint32_t left = length; left > 0;) {
      const qint64 want = std::min<qint64>(left, static_cast<qint64>(buffer.size()));
      if (png.read(buffer.data(), want) != want) return result(PngChunks::kCut);
      crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(want));
      left -= static_cast<std::uint32_t>(want);
    }
    char stored[4];
    if (png.read(stored, 4) != 4) return result(PngChunks::kCut);
    if (number(stored) != crc) return result(PngChunks::kDamaged, type);
    if (type == "IEND") return result(PngChunks::kWhole);
  }
}

namespace {

std::mutex install_mutex;  // guards the count and the installing
int watches = 0;           // watches alive in every thread
// Read by the handler on any thread, so atomic.
std::atomic<QtMessageHandler> previous_handler = nullptr;
// Each thread's own watch: the decoders report on the thread that decodes.
thread_local int depth = 0;
thread_local QString damage;

// libjpeg prints only the first warning of a picture, so every sign of damage
// counts, save padding before the end marker, which many cameras write.
bool ShowsDamage(const QString& message) {
  return (message.contains("Corrupt JPEG data") || message.contains("Premature end")) &&
         !message.contains("extraneous bytes before marker 0xd9");
}

void NoteDecoderMessages(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
  const QLatin1StringView category(context.category ? context.category : "");
  if (depth == 0 || !category.startsWith(QLatin1StringView("qt.gui.imageio"))) {
    // Qt hands back its default handler when none was installed, never null;
    // it stays set for as long as any watch lives.
    previous_handler.load()(type, context, message);
    return;
  }
  if (category == QLatin1StringView("qt.gui.imageio.jpeg") && damage.isEmpty() &&
      ShowsDamage(message)) {
    damage = message;
  }
}

}  // namespace

DecoderMessageWatch::DecoderMessageWatch() {
  if (depth++ == 0) damage.clear();
  const std::lock_guard<std::mutex> lock(install_mutex);
  if (watches++ == 0) previous_handler = qInstallMessageHandler(NoteDecoderMessages);
}

DecoderMessageWatch::~DecoderMessageWatch() {
  --depth;
  const std::lock_guard<std::mutex> lock(install_mutex);
  if (--watches == 0) qInstallMessageHandler(previous_handler.load());
}

QString DecoderMessageWatch::Damage() const { return damage; }

}  // namespace panels
