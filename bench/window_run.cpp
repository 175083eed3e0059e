#include "bench/window_run.h"

#include "bench/stopwatch.h"

#if defined(SDM_HAVE_WINDOW)
#include <QApplication>
#include <QPushButton>
#include <memory>

#include "app/desktop.h"
#include "app/form1.h"
#endif

namespace bench {

#if defined(SDM_HAVE_WINDOW)
namespace {

QApplication& Application() {
  static int argc = 1;
  static char name[] = "disparity_bench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication application(argc, argv);
  return application;
}

}  // namespace

bool HaveWindow() { return true; }

double WindowRunSeconds(const StereoPair& pair) {
  Application();
  app::QtDesktop desktop;
  app::Form1 form(desktop);
  form.show();
  QApplication::processEvents();
  form.Panel("Picture1").Model().SetPicture(pair.left);
  form.Panel("Picture2").Model().SetPicture(pair.right);
  QApplication::processEvents();
  return MedianSeconds(1, [&] { form.Find<QPushButton>("Command2")->click(); });
}
#else
bool HaveWindow() { return false; }
double WindowRunSeconds(const StereoPair&) { return 0; }
#endif

}  // namespace bench
