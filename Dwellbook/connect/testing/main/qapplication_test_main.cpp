// The main of the test binaries that build widgets (menus, message boxes)
// or draw icons: GoogleTest inside a QApplication, offscreen under ctest.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("dwellbook-tests"));
  QApplication::setApplicationName(QStringLiteral("dwellbook-tests"));
  return RUN_ALL_TESTS();
}
