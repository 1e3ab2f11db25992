// The panel's root and the dashboard frame, loaded offscreen: which screen
// shows, and the events the controls send to the core, byte for byte.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>
#include <QQuickWindow>
#include <QTest>

#include "Panel/testing/qt_support.h"
#include "Panel/testing/view_fixture.h"
#include "Panel/views/testing/screens_harness.h"

namespace panel::views {
namespace {

using panel::testing::dashboardView;
using panel::testing::fullView;
using panel::testing::set;
using panel::testing::erase;
using testing::ScreensHarness;
using Sent = std::vector<std::string>;

// Before any view model arrives, the root shows a spinner and sends exactly one event, a Start
// object. A full view then shows setup with preparing above it, the dashboard view replaces setup,
// and releasing the core brings the spinner back.
TEST(PanelView, ChoosesTheScreenFromTheViewModel) {
  ScreensHarness h;
  h.load("PanelView");
  EXPECT_TRUE(h.find("spinner")->isVisible());  // before the first render
  const auto started = h.takeSent();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_TRUE(started[0].starts_with(R"({"Start":{)"));

  auto doc = fullView();  // setup and preparing both present
  h.show(doc);
  h.settle();
  EXPECT_FALSE(h.findAll("setupView").isEmpty());
  EXPECT_TRUE(h.findAll("dashboardView").isEmpty());
  EXPECT_FALSE(h.findAll("preparingView").isEmpty());  // laid over the setup screen
  EXPECT_TRUE(h.findAll("spinner").isEmpty());

  h.show(dashboardView());
  h.settle();
  EXPECT_TRUE(h.findAll("setupView").isEmpty());
  EXPECT_FALSE(h.findAll("dashboardView").isEmpty());
  // The dashboard announced the look when it came into view.
  EXPECT_EQ(h.bridge->sent.back(), R"({"SetPlatform":"mac"})");

  // Once the core is released, the dashboard is dropped and the spinner shows again.
  h.core->release();
  h.settle();
  EXPECT_TRUE(h.find("spinner")->isVisible());
  EXPECT_TRUE(h.findAll("dashboardView").isEmpty());
}

// Clearing the preparing record fades the sheet out over the dashboard, with its texts held. A
// later record shows its own texts.
TEST(PanelView, PreparingSheetFadesOutOverTheScreen) {
  ScreensHarness h;
  auto doc = testing::preparingOverDashboard();
  h.show(doc);
  h.load("PanelView");
  auto* sheet = h.findAll("preparingLoader").first();
  EXPECT_EQ(sheet->opacity(), 1);
  EXPECT_FALSE(h.findAll("dashboardView").isEmpty());  // under the sheet

  const QString title = h.find("preparingTitle")->property("text").toString();
  ASSERT_FALSE(title.isEmpty());

  set(doc, {}, "preparing", nullptr);
  // After 120 ms of the 350 ms fade, the opacity lies strictly between 0 and 1.
  h.show(doc);
  h.step(120);
  EXPECT_GT(sheet->opacity(), 0);  // still fading (0.35 s)
  EXPECT_LT(sheet->opacity(), 1);
  // The sheet keeps its last texts while it fades.
  EXPECT_EQ(h.find("preparingTitle")->property("text").toString(), title);
  EXPECT_FALSE(h.find("preparingCount")->property("text").toString().trimmed().isEmpty());
  // By 520 ms the fade is over: the opacity is 0 and the preparing view is gone.
  h.step(400);
  EXPECT_EQ(sheet->opacity(), 0);
  EXPECT_TRUE(h.findAll("preparingView").isEmpty());

  // A sheet that comes again shows the new record's texts.
  set(doc, {}, "preparing", util::json::Object{{"title", "Again"}, {"note", "n"}, {"fraction", nullptr},
                                              {"count", nullptr}, {"percent", nullptr}, {"remaining", "r"}});
  h.show(doc);
  // The texts are read after the motions are finished, so the new record is shown at rest.
  h.finishMotions();
  EXPECT_EQ(h.find("preparingTitle")->property("text").toString(), "Again");
}

// In the dark palette nothing under the sheet reads through it: where the
// header's title lies under it, every pixel is the sheet's.
TEST(PanelView, PreparingSheetHidesTheScreenInTheDarkPalette) {
  // The application palette is saved and restored after the inner scope has destroyed the harness,
  // so later tests keep the usual palette.
  const QPalette before = QGuiApplication::palette();
  QPalette dark;
  dark.setColor(QPalette::Window, Qt::black);
  dark.setColor(QPalette::WindowText, Qt::white);
  QGuiApplication::setPalette(dark);
  {
    ScreensHarness h;
    h.open(testing::preparingOverDashboard());
    QQuickItem* title = h.find("headerTitle");
    const QRect under = title->mapRectToScene(QRectF(0, 0, title->width(), title->height())).toRect();
    ASSERT_TRUE(under.isValid());
    const QImage image = h.view->grabWindow();
    // The sheet's colour is sampled 4 px above and to the left of the title's rectangle.
    const QColor sheet = image.pixelColor(under.topLeft() - QPoint(4, 4));
    EXPECT_LT(sheet.lightness(), 60) << "not the dark palette";
    int through = 0;
    for (int y = under.top(); y <= under.bottom(); ++y)
      for (int x = under.left(); x <= under.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // A pixel reads through when its channel differences from the sheet add up to more than 3.
        // For example, (12,12,12) against (10,10,10) gives 6.
        if (std::abs(c.red() - sheet.red()) + std::abs(c.green() - sheet.green()) + std::abs(c.blue() - sheet.blue()) > 3)
          ++through;
      }
    EXPECT_EQ(through, 0) << "pixels of the title read through the sheet";
  }
  QGuiApplication::setPalette(before);
}

// Every item under `root` that takes clicks (buttons, options, the chart),
// with its rectangle in the window.
void controls(QQuickItem* root, QList<std::pair<QQuickItem*, QRectF>>& out) {
  // An invisible or zero-width item is skipped together with everything under it.
  for (QQuickItem* child : root->childItems()) {
    if (!child->isVisible() || child->width() <= 0) continue;
    // An item that accepts any mouse button counts as a control.
    if (child->acceptedMouseButtons() != Qt::NoButton)
      out.append({child, child->mapRectToScene(QRectF(0, 0, child->width(), child->height()))});
    controls(child, out);
  }
}

// Names an item for a failure: its own object name or its nearest named
// parent's.
std::string nameOf(QQuickItem* item) {
  // Walks up the parentItem chain to the first object name that is set.
  for (QQuickItem* i = item; i != nullptr; i = i->parentItem())
    if (!i->objectName().isEmpty()) return i->objectName().toStdString();
  return "?";
}

// At each width, the column keeps 16 px margins, and every clickable item's rectangle stays inside
// it.
TEST(DashboardFrame, EveryControlStaysInTheColumnFromTheSmallestWindowUp) {
  // The panel window's minimum width (Dwellbook/app/panel_window.h) and the
  // first widths above it, with the longest pickers: all devices, all time.
  constexpr int kMinimumWidth = 520;
  testing::HarnessOptions options;
  options.size = QSize(kMinimumWidth, 1600);
  ScreensHarness h(options);
  auto doc = dashboardView();
  set(doc, {"t"}, "allDevices", "All Devices");
  set(doc, {"t"}, "all", "All");
  set(doc, {}, "banner", "Screen Time sharing is off, so the iPhones' usage stays on them.");
  h.open(doc);
  // The minimum width, the next pixel up, then steps up to 700.
  for (int width : {kMinimumWidth, kMinimumWidth + 1, 530, 540, 550, 560, 570, 580, 600, 700}) {
    SCOPED_TRACE(width);
    h.view->resize(width, 1600);
    h.finishMotions();
    QQuickItem* column = h.find("dashboardColumn");
    const QRectF inside = column->mapRectToScene(QRectF(0, 0, column->width(), column->height()));
    // 16 px inset on both sides, so at 520 the column runs from 16 to 504.
    EXPECT_DOUBLE_EQ(inside.left(), 16);
    EXPECT_DOUBLE_EQ(inside.right(), width - 16);
    // Both pickers keep their "all" option at every width, so the longest labels are present.
    ASSERT_EQ(h.findIn(h.find("devicePicker"), "option_all") != nullptr, true);
    ASSERT_EQ(h.findIn(h.find("modePicker"), "option_all") != nullptr, true);
    QList<std::pair<QQuickItem*, QRectF>> found;
    controls(column, found);
    // More than 20 found shows the walk really reached the controls.
    EXPECT_GT(found.size(), 20);
    for (const auto& [item, rect] : found) {
      // Half a pixel of tolerance covers fractional positions.
      EXPECT_GE(rect.left(), inside.left() - 0.5) << nameOf(item);
      EXPECT_LE(rect.right(), inside.right() + 0.5) << nameOf(item);
    }
  }
  // Wide enough, the pickers share one line, the period picker at its end.
  QQuickItem* device = h.find("devicePicker");
  QQuickItem* mode = h.find("modePicker");
  // After the loop the window is 700 wide. Both pickers share one top, and the mode picker ends at
  // 700 - 16 = 684.
  EXPECT_DOUBLE_EQ(device->mapToScene(QPointF(0, 0)).y(), mode->mapToScene(QPointF(0, 0)).y());
  EXPECT_DOUBLE_EQ(mode->mapToScene(QPointF(mode->width(), 0)).x(), 700 - 16);
}

// Prev sets the direction to -1, and choosing a device resets it to 0. Choosing the already
// selected device sends nothing, and Next sets the direction to 1.
TEST(DashboardFrame, PickersSendValuesAndResetTheDirection) {
  ScreensHarness h;
  auto doc = dashboardView();
  set(doc, {}, "device", "ios");
  set(doc, {}, "mode", "month");
  set(doc, {}, "nextDisabled", false);
  set(doc, {}, "prevDisabled", nullptr);
  h.open(doc);

  h.click(h.find("prevButton"));
  EXPECT_EQ(h.screens->direction(), -1);
  h.click(h.findIn(h.find("devicePicker"), "option_mac"));
  EXPECT_EQ(h.screens->direction(), 0);
  h.click(h.findIn(h.find("devicePicker"), "option_ios"));  // already selected
  h.click(h.findIn(h.find("modePicker"), "option_week"));
  h.click(h.find("nextButton"));
  // The sent events, in click order, with no SetDevice for ios.
  EXPECT_EQ(h.takeSent(), (Sent{R"("Prev")", R"({"SetDevice":"mac"})", R"({"SetMode":"week"})", R"("Next")"}));
  EXPECT_EQ(h.screens->direction(), 1);
}

// When both steps are disabled, neither the buttons nor the arrow keys send anything or change the
// direction.
TEST(DashboardFrame, RefusedStepsSendNothingFromButtonsOrKeys) {
  ScreensHarness h;
  auto doc = dashboardView();
  set(doc, {}, "nextDisabled", true);
  set(doc, {}, "prevDisabled", true);
  h.open(doc);
  h.click(h.find("nextButton"));
  h.click(h.find("prevButton"));
  h.key(Qt::Key_Right);
  h.key(Qt::Key_Left);
  EXPECT_TRUE(h.takeSent().empty());
  EXPECT_EQ(h.screens->direction(), 0);

  set(doc, {}, "nextDisabled", false);
  erase(doc, {}, "prevDisabled");  // absent counts as false
  h.show(doc);
  h.settle();
  h.key(Qt::Key_Left);
  h.key(Qt::Key_Right);
  h.key(Qt::Key_Right, Qt::ShiftModifier);  // a modifier: not the shortcut
  // Left and Right send Prev and Next, and Shift+Right adds nothing.
  EXPECT_EQ(h.takeSent(), (Sent{R"("Prev")", R"("Next")"}));
}

// The chevron's ink box is centred within 1.5 px of the button's circle.
TEST(DashboardFrame, StepChevronsSitInTheMiddleOfTheirCircles) {
  ScreensHarness h;
  auto doc = dashboardView();
  set(doc, {}, "prevDisabled", false);
  h.open(doc);
  QQuickItem* button = h.find("prevButton");
  const QRect circle = button->mapRectToScene(QRectF(0, 0, button->width(), button->height())).toRect();
  const QImage image = h.view->grabWindow();
  // The white glyph on the accent circle: its rows and columns of ink.
  int top = circle.bottom(), bottom = circle.top(), left = circle.right(), right = circle.left();
  for (int y = circle.top(); y <= circle.bottom(); ++y)
    for (int x = circle.left(); x <= circle.right(); ++x)
      if (qGray(image.pixel(x, y)) > 200 && (circle.center() - QPoint(x, y)).manhattanLength() < 12) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_LT(top, bottom) << "no glyph drawn";
  EXPECT_NEAR((top + bottom) / 2.0, circle.center().y(), 1.5);
  EXPECT_NEAR((left + right) / 2.0, circle.center().x(), 1.5);
}

TEST(DashboardFrame, BannerButtonPassesItsActionThrough) {
  ScreensHarness h;
  auto doc = dashboardView();
  set(doc, {}, "banner", "Screen Time sharing is off.");
  // The action object comes back verbatim as the SetupAction payload.
  util::json::Object action{{"open", util::json::Value("screenTime")}};
  util::json::Object button{{"label", util::json::Value("Open Settings")},
                                   {"action", util::json::Value(action)},
                                   {"primary", util::json::Value(true)}};
  set(doc, {}, "bannerAction", util::json::Value(button));
  h.open(doc);
  EXPECT_TRUE(h.find("bannerText")->isVisible());
  h.click(h.find("bannerButton"));
  EXPECT_EQ(h.takeSent(), (Sent{R"({"SetupAction":{"open":"screenTime"}})"}));

  erase(doc, {}, "banner");  // an action without a banner: neither shows
  set(doc, {}, "banner", nullptr);
  // With the banner null, the button is not created, even though bannerAction is still set.
  h.show(doc);
  h.settle();
  EXPECT_TRUE(h.findAll("bannerButton").isEmpty());
}

// Tab is pressed up to 12 times until option_week has focus. Every item reached must have an
// accessibleName, and Space then presses option_week.
TEST(DashboardFrame, TabReachesNamedControlsAndSpacePressesThem) {
  ScreensHarness h;
  h.open(dashboardView());
  QStringList reached;
  for (int i = 0; i < 12; ++i) {
    h.key(Qt::Key_Tab);
    QQuickItem* focused = h.view->activeFocusItem();
    ASSERT_NE(focused, nullptr);
    reached.append(focused->objectName());
    EXPECT_FALSE(focused->property("accessibleName").toString().isEmpty()) << focused->objectName().toStdString();
    if (focused->objectName() == "option_week") break;
  }
  EXPECT_TRUE(reached.contains("donateLink"));
  EXPECT_TRUE(reached.contains("option_mac"));
  ASSERT_EQ(reached.last(), "option_week");
  h.key(Qt::Key_Space);
  EXPECT_EQ(h.takeSent(), (Sent{R"({"SetMode":"week"})"}));
}

// A null allDevices label removes option_all from the device picker, while the mode picker keeps
// its own "all".
TEST(DashboardFrame, OptionalLabelsDecideThePickerEntries) {
  ScreensHarness h;
  auto doc = dashboardView();
  set(doc, {"t"}, "allDevices", nullptr);
  set(doc, {"t"}, "all", "All");
  h.show(doc);
  h.load("PanelView");
  auto* devices = h.find("devicePicker");
  EXPECT_EQ(h.findIn(devices, "option_all"), nullptr);
  EXPECT_NE(h.findIn(devices, "option_ios"), nullptr);
  EXPECT_NE(h.findIn(h.find("modePicker"), "option_all"), nullptr);
}

// The column is 16 px inside each edge, capped at 720 - 32 = 688. At 1000 it is 688 wide at x 156,
// and at 500 it is 468 wide at x 16.
TEST(DashboardFrame, ColumnIsAtMost720WideAndCentred) {
  for (const auto& [width, column] : {std::pair{1000, 688.0}, std::pair{500, 468.0}}) {
    testing::HarnessOptions options;
    options.size = QSize(width, 1200);
    ScreensHarness h(options);
    h.show(dashboardView());
    h.load("PanelView");
    auto* c = h.find("dashboardColumn");
    EXPECT_EQ(c->width(), column) << width;
    EXPECT_EQ(c->mapToScene(QPointF(0, 0)).x(), (width - column) / 2) << width;
  }
}

}  // namespace
}  // namespace panel::views
