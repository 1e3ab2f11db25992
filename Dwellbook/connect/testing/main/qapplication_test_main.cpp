// The main of the test binaries that build widgets (menus, message boxes)
// or draw icons: GoogleTest inside a QApplication, offscreen under ctest. A
// QML warning (the options button is Qt Quick) fails the test it comes in.
#include <gtest/gtest.h>

#include <QApplication>

#include "Panel/testing/qt_support.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  panel::testing::keepQmlCacheBesideTheBinary();
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("dwellbook-tests"));
  QApplication::setApplicationName(QStringLiteral("dwellbook-tests"));
  panel::testing::failTestsOnQmlWarnings();
  return panel::testing::exitStatusWithQmlWarnings(RUN_ALL_TESTS());
}
