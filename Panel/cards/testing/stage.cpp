/*
 * Test support for the cards. A Stage owns a QQuickWindow, reparents items into its content item
 * and grabs rendered frames. A global gtest environment applies the pinned font before any test
 * runs. The month dashboard is decoded once and shared, and small helpers read and blend pixel
 * colours.
 */
#include "Panel/cards/testing/stage.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QQmlEngine>
#include <cmath>

#include "Panel/testing/qt_support.h"
#include "Panel/testing/view_fixture.h"
#include "Panel/views/qt/engine.h"

namespace panel::cards::testing {

namespace {
// The panel's pinned font as the application font for every test, as the
// panel's engine sets it (the panel tests' main makes the application).
class PinnedFont final : public ::testing::Environment {
 public:
  // prepareEngine is called only for its effect on the application font; the engine itself is
  // destroyed when SetUp returns.
  void SetUp() override {
    QQmlEngine engine;
    panel::views::prepareEngine(engine);
  }
};
// Registering during static initialisation hands the environment to gtest, which runs its SetUp
// before any test.
[[maybe_unused]] ::testing::Environment* const kPinnedFont = ::testing::AddGlobalTestEnvironment(new PinnedFont);
}  // namespace

Stage::Stage(QSize size) : window_(std::make_unique<QQuickWindow>()) {
  // The pointer starts far outside, wherever an earlier test left it.
  QCursor::setPos(-1000, -1000);
  window_->setColor(Qt::white);
  window_->resize(size);
}

Stage::~Stage() = default;

void Stage::show(QQuickItem& item, double width, QPointF at) {
  item.setParentItem(window_->contentItem());
  item.setPosition(at);
  item.setWidth(width);
  item.setHeight(item.implicitHeight());
  // From here on the height follows implicitHeight; item is the context object, so the connection
  // ends with the item.
  QObject::connect(&item, &QQuickItem::implicitHeightChanged, &item, [&item] { item.setHeight(item.implicitHeight()); });
  if (!window_->isVisible()) {
    window_->show();
    // Waits until the window is exposed so that a grab right after show renders real content.
    panel::testing::spinUntil([this] { return window_->isExposed(); });
  }

}

QImage Stage::grab() { return window_->grabWindow().convertToFormat(QImage::Format_RGB32); }

const model::ViewModel& monthView() {
  // Decoded on the first call only; a decode failure records a test failure and yields an empty
  // ViewModel.
  static const model::ViewModel vm = [] {
    auto decoded = model::decodeViewModel(panel::testing::dashboardView());
    EXPECT_TRUE(decoded.has_value());
    return decoded ? *decoded : model::ViewModel{};
  }();
  return vm;
}

const model::Dashboard& monthDashboard() { return *monthView().dash; }

QColor pixelAt(const QImage& image, QPointF point) {
  // Floors both coordinates, so the point (3.9, 2.0) reads pixel (3, 2).
  return image.pixelColor(int(std::floor(point.x())), int(std::floor(point.y())));
}

bool near(const QColor& a, const QColor& b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

QColor over(const QColor& top, double opacity, const QColor& ground) {
  // Blends each channel and rounds to the nearest: red 255 at opacity 0.5 over 0 gives
  // lround(127.5) = 128.
  auto mix = [&](int t, int g) { return int(std::lround(t * opacity + g * (1 - opacity))); };
  return QColor(mix(top.red(), ground.red()), mix(top.green(), ground.green()), mix(top.blue(), ground.blue()));
}

}  // namespace panel::cards::testing
