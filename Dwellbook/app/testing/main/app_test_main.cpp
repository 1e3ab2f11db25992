// The application tests' main: a QApplication on the offscreen platform
// (windows, menus, dialogs and Qt Quick need one), then every test on its
// thread; a QML warning fails the test it comes in.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "Panel/testing/qt_support.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // ctest sets these too; a test binary run by hand gets the same.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_QUICK_BACKEND", "software", 0);
  panel::testing::keepQmlCacheBesideTheBinary();
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("dwellbook-tests"));
  QApplication::setApplicationName(QStringLiteral("dwellbook-app-tests"));
  QApplication::setQuitOnLastWindowClosed(false);
  panel::testing::failTestsOnQmlWarnings();
  return panel::testing::exitStatusWithQmlWarnings(RUN_ALL_TESTS());
}
