#include "panels/decode_watch.h"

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

namespace {

std::mutex watch_mutex;  // held for the life of a DecoderMessageWatch
QtMessageHandler previous_handler = nullptr;
QString damage;  // written only while watch_mutex is held

// libjpeg prints only the first warning of a picture, so every sign of damage
// counts, save padding before the end marker, which many cameras write.
bool ShowsDamage(const QString& message) {
  return (message.contains("Corrupt JPEG data") || message.contains("Premature end")) &&
         !message.contains("extraneous bytes before marker 0xd9");
}

void NoteDecoderMessages(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
  const QLatin1StringView category(context.category ? context.category : "");
  if (!category.startsWith(QLatin1StringView("qt.gui.imageio"))) {
    // Qt hands back its default handler when none was installed, never null.
    previous_handler(type, context, message);
    return;
  }
  if (category == QLatin1StringView("qt.gui.imageio.jpeg") && damage.isEmpty() &&
      ShowsDamage(message)) {
    damage = message;
  }
}

}  // namespace

DecoderMessageWatch::DecoderMessageWatch() {
  watch_mutex.lock();
  damage.clear();
  previous_handler = qInstallMessageHandler(NoteDecoderMessages);
}

DecoderMessageWatch::~DecoderMessageWatch() {
  qInstallMessageHandler(previous_handler);
  watch_mutex.unlock();
}

QString DecoderMessageWatch::Damage() const { return damage; }

}  // namespace panels
