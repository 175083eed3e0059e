/*
 * Times the window's Start button. With Qt built in, a WindowPlatform keeps an offscreen
 * QApplication alive, and WindowRunSeconds opens the form, fills its settings fields and pictures,
 * picks the tab in view and times one Command2 click. Without Qt, HaveWindow is false and the
 * timing returns empty Times.
 */
#include "bench/window_run.h"

#include "bench/stopwatch.h"

#if defined(SDM_HAVE_WINDOW)
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <memory>

#include "app/desktop.h"
#include "app/form1.h"
#endif

namespace bench {

#if defined(SDM_HAVE_WINDOW)
struct WindowPlatform::Application {
  int argc = 1;
  // QApplication keeps references to argc and argv, so both live in this struct and are declared
  // before it; that way they are built first and outlive it.
  char name[16] = "disparity_bench";
  char* argv[2] = {name, nullptr};
  QApplication application{argc, argv};
};

WindowPlatform::WindowPlatform() {
  // This is set before the QApplication is made, because the platform is chosen when the
  // application starts.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  application_ = std::make_unique<Application>();
}

bool HaveWindow() { return true; }

Times WindowRunSeconds(const StereoPair& pair, const matching::SettingTexts& settings,
                       Watching watching) {
  app::QtDesktop desktop;
  app::Form1 form(desktop, panels::TwipsPerPixel{15, 15});
  form.show();
  QApplication::processEvents();
  for (const char* field : {"Text1", "Text2", "Text3", "Text4"}) {
    // field[4] is the digit after "Text", so Text1 ... Text4 take settings[0] ... settings[3].
    form.Find<QLineEdit>(field)->setText(QString::fromStdString(settings[field[4] - '1']));
  }
  form.Panel("Picture1").Model().SetPicture(pair.left);
  form.Panel("Picture2").Model().SetPicture(pair.right);
  // The tab clicked last chooses the panel in view: Options (the fourth) to
  // press Start, then Output (the first) to watch the map.
  QTabBar* tabs = form.Tabs().Tabs();
  tabs->setCurrentIndex(3);
  if (watching == Watching::kOutput) tabs->setCurrentIndex(0);
  QApplication::processEvents();
  return FastestTimes(1, [&] { form.Find<QPushButton>("Command2")->click(); });
}
#else
struct WindowPlatform::Application {};
WindowPlatform::WindowPlatform() = default;

bool HaveWindow() { return false; }
Times WindowRunSeconds(const StereoPair&, const matching::SettingTexts&, Watching) { return {}; }
#endif

WindowPlatform::~WindowPlatform() = default;

}  // namespace bench
