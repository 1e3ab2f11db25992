// The panel tests' main: a QGuiApplication on the offscreen platform (fonts,
// images and palettes need one), then every GoogleTest test on its thread;
// a QML warning fails the test it comes in.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>

#include "Panel/testing/qt_support.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // ctest sets these too; a test binary run by hand gets the same setting.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_QUICK_BACKEND", "software", 0);
  panel::testing::keepQmlCacheBesideTheBinary();
  QGuiApplication app(argc, argv);
  panel::testing::failTestsOnQmlWarnings();
  return panel::testing::exitStatusWithQmlWarnings(RUN_ALL_TESTS());
}
