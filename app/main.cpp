#include <QApplication>
#include <QScreen>

#include "app/desktop.h"
#include "app/form1.h"
#include "panels/panels.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Stereo Disparity Mapper");
  QApplication::setApplicationVersion(SDM_VERSION);
  // The display's factors are read once; the window hands them to everything it makes.
  panels::TwipsPerPixel factors;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    factors = panels::TwipsFromDpi(screen->logicalDotsPerInchX(), screen->logicalDotsPerInchY());
  }
  app::QtDesktop desktop;
  app::Form1 form(desktop, factors);
  form.show();
  return QApplication::exec();
}
