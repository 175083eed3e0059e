#include <QApplication>
#include <QScreen>

#include "app/desktop.h"
#include "app/form1.h"
#include "panels/panels.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Stereo Disparity Mapper");
  QApplication::setApplicationVersion("1.0.0");
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    panels::SetDisplayDpi(screen->logicalDotsPerInchX(), screen->logicalDotsPerInchY());
  }
  app::QtDesktop desktop;
  app::Form1 form(desktop);
  form.show();
  return QApplication::exec();
}
