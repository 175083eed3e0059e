#pragma once

// A shown main window at 15 logical units per pixel with a scripted desktop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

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

}  // namespace app
