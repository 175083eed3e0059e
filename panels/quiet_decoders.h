#pragma once

// For the fuzz targets: the decoders' warnings about damaged input would
// flood the output.
#include <QtGlobal>

namespace panels {

inline void SilenceQtMessages() {
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

}  // namespace panels
