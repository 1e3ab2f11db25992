// The categories screen, the setup screen and the preparing sheet offscreen:
// their events byte for byte, and the lazy list of a thousand apps.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QQuickItem>

#include "Panel/testing/view_fixture.h"
#include "Panel/views/qt/category_rows_model.h"
#include "Panel/views/testing/screens_harness.h"

namespace panel::views {
namespace {

using panel::testing::at;
using panel::testing::fullView;
using panel::testing::set;
using testing::ScreensHarness;
using Sent = std::vector<std::string>;

util::json::Value categoriesView() {
  auto doc = fullView();
  set(doc, {}, "setup", nullptr);
  set(doc, {}, "preparing", nullptr);
  return doc;
}

util::json::Value setupView() {
  auto doc = fullView();
  set(doc, {}, "categories", nullptr);
  set(doc, {}, "preparing", nullptr);
  return doc;
}

TEST(CategoriesScreen, RowsSendChangesAndResets) {
  ScreensHarness h;
  h.open(categoriesView());
  EXPECT_TRUE(h.findAll("dashboardStack").isEmpty());  // no controls, banner or body
  EXPECT_FALSE(h.findAll("headerTitle").isEmpty());    // the header stays

  auto* changed = h.find("changedRow");
  ASSERT_NE(changed, nullptr);
  EXPECT_TRUE(h.findIn(changed, "rowDefault")->isVisible());
  h.click(h.findIn(changed, "rowMenu"));
  h.click(h.find("menuEntry_games"));  // already current: nothing
  h.click(h.findIn(changed, "rowMenu"));
  h.click(h.find("menuEntry_social"));
  h.click(h.findIn(changed, "rowReset"));
  // The list of all apps has no reset button.
  for (auto* row : h.findAll("appRow")) EXPECT_EQ(h.findIn(row, "rowReset"), nullptr);

  auto* group = h.find("groupRow");
  h.click(h.findIn(group, "rowMenu"));
  h.click(h.find("menuEntry_productive"));
  h.click(h.findIn(group, "rowReset"));
  h.click(h.findIn(h.find("categoriesDevicePicker"), "option_mac"));
  h.click(h.find("doneButton"));
  h.key(Qt::Key_Escape);
  EXPECT_EQ(h.takeSent(), (Sent{R"({"SetCategory":{"category":"social","key":"com.example.chat"}})",
                                R"({"SetCategory":{"category":null,"key":"com.example.chat"}})",
                                R"({"SetGroup":{"category":"games","group":"productive"}})",
                                R"({"SetGroup":{"category":"games","group":null}})",
                                R"({"SetCategoriesDevice":"mac"})", R"("CloseCategories")", R"("CloseCategories")"}));
}

// "Change Category…" over a dashboard on screen: the list is made with the
// screen's own values (no QML warning of a value not there yet), its picker
// already on the device shown rather than gliding there from nothing.
TEST(CategoriesScreen, OpensOverTheDashboardWithItsOwnValues) {
  ScreensHarness h;
  auto dashboard = categoriesView();
  set(dashboard, {}, "categories", nullptr);
  h.open(dashboard);
  auto doc = categoriesView();
  set(doc, {"categories"}, "device", util::json::Value("mac"));
  set(doc, {"categories"}, "changed", util::json::Value(util::json::Array{}));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    h.show(doc);
    h.settle();  // no motion time passes
    QQuickItem* picker = h.find("categoriesDevicePicker");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(h.findIn(picker, "segmentedThumb")->x(), h.findIn(picker, "option_mac")->x());
    EXPECT_NE(h.find("changedEmpty"), nullptr);
    EXPECT_NE(h.find("categoriesLoading"), nullptr);
    h.show(dashboard);
    h.settle();
    EXPECT_TRUE(h.findAll("categoriesList").isEmpty());
  }
}

TEST(CategoriesScreen, AThousandAppsCreateRowsOnlyForWhatIsVisible) {
  testing::HarnessOptions options;
  options.size = QSize(700, 900);
  ScreensHarness h(options);
  auto doc = categoriesView();
  auto& apps = at(doc, {"categories", "apps"}).as_array();
  const auto first = apps.front();
  apps.clear();
  for (int i = 0; i < 1000; ++i) {
    auto row = first;
    row.as_object()["key"] = util::json::Value("com.example.app" + std::to_string(i));
    row.as_object()["name"] = util::json::Value("App " + std::to_string(i));
    apps.push_back(row);
  }
  h.show(doc);
  h.load("PanelView");
  const auto created = h.findAll("appRow", false).size();
  EXPECT_GT(created, 0);
  EXPECT_LT(created, 40);  // a 900-high window holds a few dozen rows at most
  EXPECT_EQ(h.screens->appRows()->rowCount(), 1000);
}

// Rows that came into the list of every app under the screen's spring stay
// in their card when the window is then made wider or narrower.
TEST(CategoriesScreen, RowsThatCameInFollowTheWindowWidth) {
  testing::HarnessOptions options;
  options.size = QSize(520, 900);
  ScreensHarness h(options);
  auto doc = categoriesView();
  auto loading = doc;
  at(loading, {"categories", "apps"}).as_array().clear();
  h.open(loading);
  h.show(doc);  // the apps come in under the spring
  h.finishMotions();
  for (int width : {1000, 520}) {
    SCOPED_TRACE(width);
    h.view->resize(width, 900);
    h.settle();
    QQuickItem* list = h.find("categoriesList");
    const double left = list->property("columnX").toDouble() + list->property("pad").toDouble();
    const auto rows = h.findAll("appRow");
    ASSERT_EQ(rows.size(), 2);
    for (QQuickItem* row : rows) {
      EXPECT_EQ(row->mapToScene(QPointF(0, 0)).x(), left);
      EXPECT_EQ(row->width(), list->property("columnWidth").toDouble() - 2 * list->property("pad").toDouble());
    }
  }
}

TEST(SetupScreen, ButtonsPassTheirActionsThrough) {
  ScreensHarness h;
  auto doc = setupView();
  h.open(doc);
  const auto buttons = h.findAll("stepButton");
  ASSERT_EQ(buttons.size(), 3);
  for (auto* b : buttons) h.click(b);
  h.click(h.find("continueButton"));  // not ready: nothing
  EXPECT_EQ(h.find("continueButton")->opacity(), 0.35);
  EXPECT_EQ(h.findAll("stepSeparator").size(), 1);  // two steps
  EXPECT_EQ(h.takeSent(), (Sent{R"({"SetupAction":{"open":"fullDiskAccess"}})", R"({"SetupAction":"recheck"})",
                                R"({"SetupAction":{"loginItem":false}})"}));
  set(doc, {"setup"}, "ready", true);
  h.show(doc);
  h.settle();
  h.click(h.find("continueButton"));
  EXPECT_EQ(h.takeSent(), (Sent{R"({"SetupAction":"continue"})"}));
}

// A stand-in for the host's options button that counts its clicks.
class CountingButton : public QQuickItem {
 public:
  CountingButton() {
    setObjectName(QStringLiteral("testAccessory"));
    setAcceptedMouseButtons(Qt::LeftButton);
    setImplicitSize(40, 24);
  }
  int clicks = 0;

 protected:
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent*) override { ++clicks; }
};

TEST(PanelHeader, TheAccessoryStaysReachableThroughScreenChanges) {
  CountingButton accessory;
  ScreensHarness h;
  h.env->setAccessory(&accessory);
  auto dashboard = categoriesView();
  set(dashboard, {}, "categories", nullptr);
  h.open(dashboard);
  int clicks = 0;
  // Shown and clickable inside the header of the screen named by `holder`.
  auto reachableIn = [&](const char* holder) {
    SCOPED_TRACE(holder);
    QQuickItem* screen = h.find(holder);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isAncestorOf(&accessory));
    EXPECT_TRUE(accessory.isVisible());
    h.click(&accessory);
    EXPECT_EQ(accessory.clicks, ++clicks);
  };
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    reachableIn("panelHeader");
    h.show(categoriesView());  // "Change Category…"
    h.settle();
    reachableIn("categoriesList");
    h.click(h.find("doneButton"));
    EXPECT_EQ(h.takeSent(), (Sent{R"("CloseCategories")"}));
    h.show(dashboard);
    h.settle();
  }
  reachableIn("panelHeader");
  h.show(setupView());
  h.settle();
  reachableIn("accessoryRow");
  h.show(dashboard);
  h.settle();
  reachableIn("panelHeader");
}

TEST(PreparingSheet, TakesClicksAndShowsItsProgress) {
  ScreensHarness h;
  auto doc = testing::preparingOverDashboard();
  set(doc, {}, "device", "ios");
  set(doc, {}, "prevDisabled", false);
  h.open(doc);
  auto* track = h.find("progressTrack");
  EXPECT_EQ(h.find("progressFill")->width(), 0.25 * track->width());
  // Clicks where the dashboard below would react: another device, the back
  // step, the chart's bars. The sheet takes them all.
  QQuickItem* sheet = h.find("preparingView");
  for (QQuickItem* under : {h.findIn(h.find("devicePicker"), "option_mac"), h.find("prevButton"), h.find("usageChart")}) {
    ASSERT_NE(under, nullptr);
    h.reveal(under);
    const QPointF at = sheet->mapFromScene(under->mapToScene(QPointF(under->width() / 2, under->height() / 2)));
    ASSERT_TRUE(sheet->contains(at));
    h.click(sheet, at);
  }
  EXPECT_EQ(h.takeSent(), Sent{});
  h.key(Qt::Key_Left);  // the keys still step the period under the sheet
  EXPECT_EQ(h.takeSent(), Sent{R"("Prev")"});
  set(doc, {"preparing"}, "fraction", nullptr);
  h.show(doc);
  h.settle();
  EXPECT_TRUE(h.find("progressGlide")->isVisible());
  EXPECT_EQ(h.find("progressGlide")->width(), 0.3 * track->width());
}

}  // namespace
}  // namespace panel::views
