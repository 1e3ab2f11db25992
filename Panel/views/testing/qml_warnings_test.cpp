// The check the Qt test binaries' mains install: a QML warning, which Qt
// only prints, fails the test under way.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <memory>

namespace panel::views {
namespace {

TEST(QmlWarnings, FailTheTestUnderWay) {
  QQmlEngine engine;
  QQmlComponent component(&engine);
  // A binding to a key its map lacks, as the categories screen once had,
  // and a script's own warning.
  component.setData("import QtQml\n"
                    "QtObject {\n"
                    "  property var c: ({})\n"
                    "  property bool shown: c.shown\n"
                    "  function warn() { console.warn('careful') }\n"
                    "}\n",
                    QUrl(QStringLiteral("qrc:/testing/Bound.qml")));
  std::unique_ptr<QObject> made;
  EXPECT_NONFATAL_FAILURE(made.reset(component.create()), "Unable to assign [undefined] to bool");
  ASSERT_NE(made, nullptr);
  EXPECT_NONFATAL_FAILURE(QMetaObject::invokeMethod(made.get(), "warn"), "careful");
}

}  // namespace
}  // namespace panel::views
