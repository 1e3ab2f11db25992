// The dashboard body offscreen: its switches, the table toggle, the updated
// line, the swipe and the card events, each compared byte for byte with
// what the core receives.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "Panel/testing/view_fixture.h"
#include "Panel/views/testing/screens_harness.h"

namespace panel::views {
namespace {

using panel::testing::dashboardView;
using panel::testing::set;
using testing::HarnessOptions;
using testing::ScreensHarness;
using Sent = std::vector<std::string>;

util::json::Value body(const char* listMode, const char* distMode, util::json::Value showGroups) {
  auto doc = dashboardView();
  set(doc, {}, "listMode", listMode);
  set(doc, {}, "distMode", distMode);
  set(doc, {}, "showGroups", std::move(showGroups));
  set(doc, {"t"}, "showGroups", "Show Groups");
  set(doc, {"t"}, "showCategories", "Show Categories");
  set(doc, {"t"}, "showApps", "Show Apps");
  return doc;
}

QString linkOf(ScreensHarness& h, const char* header) {
  return h.findIn(h.find(header), "sectionLink")->property("accessibleName").toString();
}

TEST(DashBody, SwitchesOfferTheOtherModeAndSendIt) {
  ScreensHarness h;
  h.open(body("cats", "apps", nullptr));
  EXPECT_EQ(linkOf(h, "mostUsedHeader"), "Show Apps");
  EXPECT_EQ(linkOf(h, "timeOfDayHeader"), "Show Categories");
  EXPECT_EQ(h.find("groupsSwitch")->property("accessibleName").toString(), "Show Groups");
  h.click(h.findIn(h.find("mostUsedHeader"), "sectionLink"));
  h.click(h.findIn(h.find("timeOfDayHeader"), "sectionLink"));
  h.click(h.find("groupsSwitch"));
  EXPECT_EQ(h.takeSent(),
            (Sent{R"({"SetListMode":"apps"})", R"({"SetDistMode":"cats"})", R"({"SetShowGroups":true})"}));

  h.show(body("apps", "cats", true));
  h.settle();
  EXPECT_EQ(h.find("groupsSwitch")->property("accessibleName").toString(), "Show Categories");
  h.click(h.find("groupsSwitch"));
  h.click(h.findIn(h.find("mostUsedHeader"), "sectionLink"));
  EXPECT_EQ(h.takeSent(), (Sent{R"({"SetShowGroups":false})", R"({"SetListMode":"cats"})"}));

  auto doc = body("apps", "apps", true);
  set(doc, {"t"}, "showGroups", nullptr);  // no label: no switch, whatever showGroups says
  h.show(doc);
  h.settle();
  EXPECT_TRUE(h.findAll("groupsSwitch").isEmpty());
}

TEST(DashBody, TableToggleIsViewStateAndSendsNothing) {
  for (bool tableOpen : {false, true}) {
    HarnessOptions options;
    options.tableOpen = tableOpen;
    ScreensHarness h(options);
    h.open(dashboardView());
    EXPECT_EQ(h.findAll("chartCard").size(), tableOpen ? 0 : 1);
    EXPECT_EQ(h.findAll("tableCard").size(), tableOpen ? 1 : 0);
    EXPECT_EQ(h.find("tableChevron")->rotation(), tableOpen ? 90 : 0);
    h.click(h.find("tableToggle"));
    EXPECT_EQ(h.findAll("chartCard").size(), tableOpen ? 1 : 0);
    EXPECT_EQ(h.findAll("tableCard").size(), tableOpen ? 0 : 1);
    EXPECT_TRUE(h.takeSent().empty());
    // It survives a new view model.
    h.show(dashboardView());
    h.settle();
    EXPECT_EQ(h.screens->tableShown(), !tableOpen);
  }
}

TEST(DashBody, UpdatedLineSendsUpdateNowWhileEnabled) {
  ScreensHarness h;
  auto doc = dashboardView();
  set(doc, {"t"}, "updateNow", "Update Now");
  set(doc, {"t"}, "updating", "Updating…");
  set(doc, {}, "refreshing", nullptr);
  h.open(doc);
  h.click(h.find("updateNowLink"));
  h.click(h.find("updateNowLink"));  // not debounced
  h.key(Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(h.takeSent(), (Sent{R"("UpdateNow")", R"("UpdateNow")", R"("UpdateNow")"}));

  set(doc, {}, "refreshing", true);
  h.show(doc);
  h.settle();
  EXPECT_EQ(h.find("updateNowLink")->property("accessibleName").toString(), "Updating…");
  EXPECT_TRUE(h.find("updatedSpinner")->isVisible());
  h.click(h.find("updateNowLink"));
  h.key(Qt::Key_R, Qt::ControlModifier);
  EXPECT_TRUE(h.takeSent().empty());
}

TEST(DashBody, CardEventsKeepWholeNumbers) {
  ScreensHarness h;
  h.open(dashboardView());
  h.screens->send(QVariantMap{{"BarClicked", 2}});
  h.screens->send(QVariantMap{{"BarClicked", 3.0}});
  h.screens->send(QStringLiteral("ClearHour"));
  EXPECT_EQ(h.takeSent(), (Sent{R"({"BarClicked":2})", R"({"BarClicked":3})", R"("ClearHour")"}));
}

void wheel(QQuickWindow* window, QPointF at, QPoint pixels, Qt::ScrollPhase phase) {
  QWheelEvent event(at, window->mapToGlobal(at), pixels, pixels * 2, Qt::NoButton, Qt::NoModifier, phase, false);
  QCoreApplication::sendEvent(window, &event);
}

TEST(DashBody, TwoFingerSwipeStepsOncePerGesture) {
  ScreensHarness h;
  auto doc = dashboardView();
  set(doc, {}, "prevDisabled", false);
  set(doc, {}, "nextDisabled", false);
  h.open(doc);
  const QPointF at = h.find("summaryCard")->mapToScene(QPointF(40, 40));
  wheel(h.view.get(), at, {50, 2}, Qt::ScrollBegin);
  wheel(h.view.get(), at, {50, 2}, Qt::ScrollUpdate);  // 100 > 90: steps back
  wheel(h.view.get(), at, {100, 0}, Qt::ScrollUpdate);  // same gesture: not again
  wheel(h.view.get(), at, {0, 0}, Qt::ScrollEnd);
  wheel(h.view.get(), at, {300, 0}, Qt::ScrollMomentum);  // momentum never
  wheel(h.view.get(), at, {-95, 0}, Qt::ScrollBegin);  // a new gesture forward
  h.settle();
  EXPECT_EQ(h.takeSent(), (Sent{R"("Prev")", R"("Next")"}));
}

TEST(DashBody, SectionsFollowTheViewModel) {
  ScreensHarness h;
  auto doc = dashboardView();
  set(doc, {}, "device", "mac");
  set(doc, {"t"}, "notifications", "Notifications");
  h.show(doc);
  h.load("PanelView");
  EXPECT_TRUE(h.findAll("notificationsCard").isEmpty());  // never on the Mac
  set(doc, {}, "device", "ios");
  h.show(doc);
  h.settle();
  const bool infos = !panel::testing::at(doc, {"t", "infos"}).is_null();
  EXPECT_EQ(h.findAll("notificationsCard").size(), infos ? 1 : 0);
  // Data-check rows: a divider under every row but the last.
  const auto rows = h.findAll("checkRow");
  ASSERT_FALSE(rows.isEmpty());
  EXPECT_EQ(h.findAll("checkDivider").size(), rows.size() - 1);
}

TEST(DashBody, ACardsPartNotifiesOnlyWhenItsValuesChange) {
  ScreensHarness h;
  auto doc = dashboardView();
  h.open(doc);
  std::vector<std::unique_ptr<QSignalSpy>> spies;
  for (auto signal : {&Screens::chartChanged, &Screens::legendChanged, &Screens::tableChanged, &Screens::listChanged,
                      &Screens::distChanged, &Screens::pickupsChanged})
    spies.push_back(std::make_unique<QSignalSpy>(h.screens.get(), signal));
  // A refresh that changes one row of the list: the list alone is handed
  // over again, and drawn.
  set(doc, {"dash", "list", "rows", std::size_t{0}}, "dur", "9h 59m");
  h.show(doc);
  h.settle();
  std::vector<int> counts;
  for (const auto& spy : spies) counts.push_back(static_cast<int>(spy->count()));
  EXPECT_EQ(counts, (std::vector<int>{0, 0, 0, 1, 0, 0}));
  EXPECT_EQ(h.screens->list().toMap()["rows"].toList()[0].toMap()["dur"].toString(), "9h 59m");
}

}  // namespace
}  // namespace panel::views
