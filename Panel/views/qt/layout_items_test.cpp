// The layout items and small components in a bare engine: FlowLayout and
// HeroColumn place real children by their rules, and the info button's
// popover toggles.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <memory>

#include "Panel/testing/qt_support.h"
#include "Panel/views/qt/engine.h"

namespace panel::views {
namespace {

// Lays the scene out now: a frame drawn on demand polishes every item
// (no wait for the next frame, which a loaded machine may draw late).
void layOut(QQuickView& view) {
  panel::testing::drainEvents();
  view.grabWindow();
}

// Builds a view whose engine has the panel module's import path, and prefixes the QtQuick and
// Dwellbook.Panel imports. If creation fails, the view is still returned, after the failures are
// recorded.
std::unique_ptr<QQuickView> viewOf(const QByteArray& qml) {
  auto view = std::make_unique<QQuickView>();
  prepareEngine(*view->engine());
  QQmlComponent component(view->engine());
  component.setData("import QtQuick\nimport Dwellbook.Panel\n" + qml, QUrl("qrc:/test.qml"));
  EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
  auto* root = qobject_cast<QQuickItem*>(component.create());
  EXPECT_NE(root, nullptr);
  if (!root) return view;
  // The created item becomes the view's root in a 400 × 400 window, laid out before return.
  view->setContent(QUrl(), nullptr, root);
  view->resize(400, 400);
  view->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  layOut(*view);
  return view;
}

QQuickItem* child(QQuickView& view, const char* name) { return view.rootObject()->findChild<QQuickItem*>(name); }

// At width 100, a and b take 40 + 8 + 40 = 88 px, and c would need 136, so c wraps. The first line
// is 20 high, so a (10 high) is centred at y 5, and c sits at 20 + 6 = 26.
TEST(FlowLayoutItem, WrapsAndCentresRealChildren) {
  auto view = viewOf(R"(
Item {
  width: 400; height: 400
  FlowLayout {
    objectName: "flow"; width: 100; spacing: 8; lineSpacing: 6
    Rectangle { objectName: "a"; implicitWidth: 40; implicitHeight: 10 }
    Rectangle { objectName: "b"; implicitWidth: 40; implicitHeight: 20 }
    Rectangle { objectName: "c"; implicitWidth: 40; implicitHeight: 12 }
  }
})");
  auto* flow = child(*view, "flow");
  EXPECT_EQ(child(*view, "a")->position(), QPointF(0, 5));
  EXPECT_EQ(child(*view, "b")->position(), QPointF(48, 0));
  EXPECT_EQ(child(*view, "c")->position(), QPointF(0, 26));
  EXPECT_EQ(flow->implicitHeight(), 20 + 6 + 12);
  EXPECT_EQ(flow->implicitWidth(), 40 * 3 + 8 * 2);
  // A hidden child takes no place.
  child(*view, "b")->setVisible(false);
  layOut(*view);
  // With b hidden, c moves up to the first line, after a and the 8 px spacing.
  EXPECT_EQ(child(*view, "c")->position(), QPointF(48, 0));
}

// The column is as wide as the widest of the first two rows, 120, and the 300-wide last row is
// narrowed to it. The height is 20 + 1 + 34 + 1 + 15 = 71, with the last row at y 56.
TEST(HeroColumnItem, TheLastRowGetsTheColumnsWidth) {
  auto view = viewOf(R"(
Item {
  width: 400; height: 400
  HeroColumn {
    objectName: "column"; spacing: 1
    Rectangle { implicitWidth: 60; implicitHeight: 20 }
    Rectangle { implicitWidth: 120; implicitHeight: 34 }
    Rectangle { objectName: "last"; implicitWidth: 300; implicitHeight: 15 }
  }
})");
  auto* column = child(*view, "column");
  EXPECT_EQ(column->implicitWidth(), 120);
  EXPECT_EQ(column->implicitHeight(), 71);
  EXPECT_EQ(child(*view, "last")->width(), 120);
  EXPECT_EQ(child(*view, "last")->y(), 56);
}

// Clicks at the button's centre toggle shown three times, and a click at (380, 380) outside it
// closes the popover.
TEST(InfoButton, PressTogglesItsPopover) {
  auto view = viewOf(R"(
Item {
  width: 400; height: 400
  InfoButton { objectName: "info"; x: 20; y: 20; text: "Websites are not included." }
})");
  auto* info = child(*view, "info");
  const QPoint at = info->mapToScene(QPointF(info->width() / 2, info->height() / 2)).toPoint();
  QTest::mouseClick(view.get(), Qt::LeftButton, {}, at);
  EXPECT_TRUE(info->property("shown").toBool());
  QTest::mouseClick(view.get(), Qt::LeftButton, {}, at);
  EXPECT_FALSE(info->property("shown").toBool());
  QTest::mouseClick(view.get(), Qt::LeftButton, {}, at);
  EXPECT_TRUE(info->property("shown").toBool());
  QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(380, 380));  // outside
  EXPECT_FALSE(info->property("shown").toBool());
}

}  // namespace
}  // namespace panel::views
