#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>

#include "app/desktop.h"
#include "app/form1.h"
#include "panels/panels.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Stereo Disparity Mapper");
  QApplication::setApplicationVersion(SDM_VERSION);
  QCommandLineParser command_line;
  command_line.setApplicationDescription(
      "Compares the two pictures of a stereo pair block by block and paints their disparity "
      "map. Without files it opens on a built-in pair.");
  command_line.addHelpOption();
  command_line.addVersionOption();
  command_line.addPositionalArgument("LEFT", "The left picture (BMP, JPEG or GIF).", "[LEFT");
  command_line.addPositionalArgument("RIGHT", "The right picture.", "[RIGHT]]");
  const QCommandLineOption truth(
      "truth", "The pair's true disparities (PFM, or KITTI's 16-bit PNG) to score the map against.",
      "FILE");
  command_line.addOption(truth);
  command_line.process(application);
  // The display's factors are read once; the window hands them to everything it makes.
  panels::TwipsPerPixel factors;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    factors = panels::TwipsFromDpi(screen->logicalDotsPerInchX(), screen->logicalDotsPerInchY());
  }
  app::QtDesktop desktop;
  app::Form1 form(desktop, factors);
  form.show();
  // A file that cannot be read is named in a warning over the open window.
  const QStringList pair = command_line.positionalArguments();
  form.OpenPair(pair);
  // A pair of one's own comes with the pages' tools: zoom, legend and scores.
  if (!pair.isEmpty()) form.ShowPageTools(true);
  if (command_line.isSet(truth)) form.LoadTruth(command_line.value(truth));
  return QApplication::exec();
}
