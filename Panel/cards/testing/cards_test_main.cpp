// The cards tests' main: a QGuiApplication on the offscreen platform with the
// software renderer and the panel's pinned font as the application font,
// then every test. (The screens' harness brings both QML modules in.)
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlEngine>
#include <cstdlib>

#include "Panel/views/qt/engine.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_QUICK_BACKEND", "software", 0);
  QGuiApplication app(argc, argv);
  {
    QQmlEngine engine;
    panel::views::prepareEngine(engine);  // sets the pinned font
  }
  return RUN_ALL_TESTS();
}
