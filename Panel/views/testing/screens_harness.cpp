/*
 * Builds the whole view stack for a test: a fake bridge that answers every event with a render, a
 * recording host, the core, the environment and the Screens. It then loads one QML root into an
 * offscreen QQuickView. show publishes a view model through the core, and load or open builds the
 * view over it. click, key, settle and step then drive the view while animation time moves only on
 * step. takeSent keeps a cursor into the bridge's sent list, so each call returns only the texts
 * that are new.
 */
#include "Panel/views/testing/screens_harness.h"

#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>

#include "Panel/testing/qt_support.h"
#include "Panel/testing/view_fixture.h"
#include "Panel/views/qt/engine.h"

// The module is compiled in; the panel's offscreen test main runs the tests.
Q_IMPORT_QML_PLUGIN(Dwellbook_PanelPlugin)

namespace panel::views::testing {

using panel::testing::drainEvents;
using panel::testing::effects;
using panel::testing::render;
using panel::testing::spinUntil;

ScreensHarness::ScreensHarness(HarnessOptions options) : options_(options) {
  bridge = std::make_shared<panel::testing::FakeBridge>();
  host = std::make_shared<panel::testing::RecordingHost>();
  // Every event is answered with a render, as the core does after most.
  bridge->onSend = [n = 1u](std::string_view) mutable { return effects({render(n++)}); };
  core = std::make_unique<PanelCore>(bridge, host);
  env = std::make_unique<PanelEnvironment>();
  env->setTableOpen(options.tableOpen);
  env->setModePicker(options.modePicker);
  screens = std::make_unique<Screens>(*core, options.mode, env.get());
  screens->setPlatform(options.platform);
  screens->setToday([] { return QDate(2026, 12, 16); });
  screens->setDonation(QStringLiteral("\u2615 Donate"), QUrl(QStringLiteral("https://donate.test/")));
}

// The view, whose root holds the screens as a property, is destroyed before them. The other
// members then go in reverse declaration order, so the stepped time goes last.
ScreensHarness::~ScreensHarness() {
  view.reset();
  screens.reset();
}

// The first advance lets animations started since the last move begin at the old time; the second
// applies the jump.
void SteppedTime::move(int ms) {
  advance();
  elapsed_ += ms;
  advance();
}

void ScreensHarness::show(const util::json::Value& document) {
  bridge->viewReply = panel::testing::viewReply(util::json::write(document));
  const bool had = core->hasViewModel();
  core->dispatch(QStringLiteral("Refresh"));
  EXPECT_TRUE(spinUntil([&] { return core->hasViewModel(); })) << "no view model was published";
  // On the first publish the queue is drained once more.
  if (!had) drainEvents();
  drainEvents();
  // Drops the Refresh and whatever the render sent, so later takeSent calls see only what the test
  // caused.
  takeSent();
}

void ScreensHarness::open(const util::json::Value& document) {
  show(document);
  load(QStringLiteral("PanelView"));
  takeSent();
}

util::json::Value preparingOverDashboard() {
  auto doc = panel::testing::fullView();
  panel::testing::set(doc, {}, "setup", nullptr);
  panel::testing::set(doc, {}, "categories", nullptr);
  return doc;
}

void ScreensHarness::load(const QString& root) {
  view = std::make_unique<QQuickView>();
  prepareEngine(*view->engine());
  view->setInitialProperties({{"screens", QVariant::fromValue(screens.get())}});
  view->setResizeMode(QQuickView::SizeRootObjectToView);
  view->resize(options_.size);
  view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Dwellbook/Panel/%1.qml").arg(root)));
  // Each QML load error becomes a test failure before the root is required.
  for (const auto& e : view->errors()) ADD_FAILURE() << e.toString().toStdString();
  ASSERT_NE(view->rootObject(), nullptr);
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  finishMotions();
}

void ScreensHarness::settle() {
  // Five rounds of draining with short waits; the stepped clock does not advance during them.
  for (int i = 0; i < 5; ++i) {
    drainEvents();
    QTest::qWait(10);
  }
}

void ScreensHarness::step(int ms) {
  settle();
  time->move(ms);
  settle();
}

namespace {
// Depth-first and parent before children, so "first" means first in that order.
void collect(QQuickItem* item, const QString& objectName, bool visibleOnly, QList<QQuickItem*>& out) {
  if (item->objectName() == objectName && (!visibleOnly || item->isVisible())) out.append(item);
  for (QQuickItem* child : item->childItems()) collect(child, objectName, visibleOnly, out);
}
}  // namespace

// A null root yields null without reporting a failure, unlike find.
QQuickItem* ScreensHarness::findIn(QQuickItem* root, const QString& objectName) const {
  QList<QQuickItem*> out;
  if (root) collect(root, objectName, true, out);
  return out.isEmpty() ? nullptr : out.first();
}

QList<QQuickItem*> ScreensHarness::findAll(const QString& objectName, bool visibleOnly) const {
  QList<QQuickItem*> out;
  if (!view || !view->rootObject()) return out;
  collect(view->contentItem(), objectName, visibleOnly, out);
  return out;
}

QQuickItem* ScreensHarness::find(const QString& objectName) const {
  const auto all = findAll(objectName);
  if (all.isEmpty()) ADD_FAILURE() << "no visible item named " << objectName.toStdString();
  return all.isEmpty() ? nullptr : all.first();
}

void ScreensHarness::reveal(QQuickItem* item) {
  const QRectF shown = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  // Returns early when the item lies fully within the window's height.
  if (shown.top() >= 0 && shown.bottom() <= view->height()) return;
  // The nearest flickable above the item scrolls it to the window's top.
  for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
    // Any ancestor that has both contentY and contentHeight counts as scrollable.
    if (!p->property("contentY").isValid() || !p->property("contentHeight").isValid()) continue;
    // Example: contentY 100 and item at 600 in the flickable give 700, so the target is 680. With
    // contentHeight 1000 and height 400 the clamp stops it at 600.
    const double y = p->property("contentY").toDouble() + item->mapToItem(p, QPointF(0, 0)).y();
    const double most = std::max(0.0, p->property("contentHeight").toDouble() - p->height());
    p->setProperty("contentY", std::clamp(y - 20, 0.0, most));
    settle();
    return;
  }
}

void ScreensHarness::click(QQuickItem* item, QPointF at) {
  if (!item) return;
  reveal(item);
  // A negative x, the default, means the item's middle.
  if (at.x() < 0) at = QPointF(item->width() / 2, item->height() / 2);
  QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, item->mapToScene(at).toPoint());
  settle();
}

void ScreensHarness::key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(view.get(), key, modifiers);
  settle();
}

std::vector<std::string> ScreensHarness::takeSent() {
  // Example: with 5 texts sent and seen_ at 3, this returns the last 2 and moves seen_ to 5.
  std::vector<std::string> out(bridge->sent.begin() + static_cast<std::ptrdiff_t>(seen_), bridge->sent.end());
  seen_ = bridge->sent.size();
  return out;
}

}  // namespace panel::views::testing
