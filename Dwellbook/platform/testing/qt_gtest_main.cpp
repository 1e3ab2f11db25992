// The main of the shell's test binaries: GoogleTest inside a Qt application
// object, so that timers, queued calls and QSettings work in tests.
#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("dwellbook-tests"));
  QCoreApplication::setApplicationName(QStringLiteral("dwellbook-tests"));
  return RUN_ALL_TESTS();
}
