#pragma once

// A shown main window at 15 logical units per pixel with a scripted desktop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>

#include "app/form1.h"
#include "app/scripted_desktop.h"

namespace app {

// Calls `action` inside the run's yield number `yields` (counting from 1).
inline void AtYield(int yields, std::function<void()> action) {
  auto* timer = new QTimer;
  auto seen = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, seen, yields, action] {
    if (++*seen < yields) return;
    timer->stop();
    timer->deleteLater();
    action();
  });
  timer->start(0);
}

// A view of noise; a right view made with a larger `shift` sees the scene
// that many pixels further left.
inline panels::PictureRef Noise(int width, int height, int shift) {
  auto p = std::make_shared<panels::Picture>(width, height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned h = unsigned(x + shift) * 2654435761u ^ unsigned(y) * 40503u;
      p->At(x, y) = panels::Rgb(h >> 24, (h >> 16) & 0xFF, (h >> 8) & 0xFF);
    }
  }
  return p;
}

// Drags `path` over `target` at `at` and drops it there; whether the drag was accepted.
inline bool DropFile(QWidget* target, QPoint at, const QString& path) {
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(path)});
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

class Form1Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<Form1>(desktop, panels::TwipsPerPixel{15, 15});
    form->show();
    QCoreApplication::processEvents();
  }

  QPushButton& Button(const char* name) const { return *form->Find<QPushButton>(name); }
  QLineEdit& Field(const char* name) const { return *form->Find<QLineEdit>(name); }
  int Progress() const { return form->Find<QProgressBar>("ProgressBar1")->value(); }
  panels::Panel& Model(const char* name) const { return form->Panel(name).Model(); }

  // Runs the built-in pair at the default settings.
  void RunWithDefaults() { RunWith({"12", "12", "18", "1"}); }

  // Types the four settings and runs the map to its end.
  void RunWith(const matching::SettingTexts& texts) {
    for (std::size_t k = 0; k < texts.size(); ++k) {
      Field(("Text" + std::to_string(k + 1)).c_str()).setText(QString::fromStdString(texts[k]));
    }
    Button("Command2").click();
  }

  // Resizes the client area and lets the window handle the change.
  void ResizeClient(int width_px, int height_px) {
    form->resize(width_px, height_px);
    QCoreApplication::processEvents();
  }

  // Start, Stop and the browse buttons, the bar and the status text at rest.
  void ExpectIdle() const {
    EXPECT_TRUE(Button("Command2").isEnabled());
    EXPECT_FALSE(Button("Command1").isEnabled());
    EXPECT_TRUE(Button("Command3").isEnabled());
    EXPECT_TRUE(Button("Command4").isEnabled());
    EXPECT_EQ(Progress(), 0);
    EXPECT_EQ(form->StatusText(), "Ready");
  }

  ScriptedDesktop desktop;
  std::unique_ptr<Form1> form;
};

// The window with the keyboard, for its shortcuts, and its pages one click away.
class PagesFixture : public Form1Fixture {
 protected:
  void SetUp() override {
    Form1Fixture::SetUp();
    form->activateWindow();  // window shortcuts act in the active window
  }
  // Selects the tab as a click would, also when it is selected already.
  void ShowTab(int index) {
    form->Tabs().Tabs()->setCurrentIndex(index == 5 ? 0 : 4);
    form->Tabs().Tabs()->setCurrentIndex(index - 1);
    QCoreApplication::processEvents();
  }
};

}  // namespace app
