// The dashboard body offscreen: its switches, the table toggle, the updated
// line, the swipe and the card events, each compared byte for byte with
// what the core receives.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "Panel/testing/manual_clock.h"
#include "Panel/testing/view_fixture.h"
#include "Panel/views/qt/swipe_area.h"
#include "Panel/views/testing/screens_harness.h"

namespace panel::views {
namespace {

using panel::testing::dashboardView;
using panel::testing::set;
using testing::HarnessOptions;
using testing::ScreensHarness;
using Sent = std::vector<std::string>;

// Starts from the standard dashboard model and sets the two section modes, the groups flag and the
// three switch labels the body reads.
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

// The link's accessible name is the label it offers, which names the mode a click switches to.
QString linkOf(ScreensHarness& h, const char* header) {
  return h.findIn(h.find(header), "sectionLink")->property("accessibleName").toString();
}

// Each switch offers the mode that is not in use: with the list in cats, the most-used link reads
// Show Apps and a click sends SetListMode apps.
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

  // With groups shown, the switch offers Show Categories and a click turns groups off.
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

// Runs once for each starting state. The chart and table cards exclude each other, the chevron
// turns 90 degrees while the table is open, and toggling changes only view state, which must
// survive a new view model.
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
    // tableShown reports the toggled state, the opposite of the one the harness opened with.
    EXPECT_EQ(h.screens->tableShown(), !tableOpen);
  }
}

// While not refreshing, each click and each Ctrl+R sends UpdateNow; once refreshing is true, the
// link shows the updating label and both inputs are ignored.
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
  h.finishMotions();  // the spinner fades in
  EXPECT_EQ(h.find("updateNowLink")->property("accessibleName").toString(), "Updating…");
  EXPECT_TRUE(h.find("updatedSpinner")->isVisible());
  h.click(h.find("updateNowLink"));
  h.key(Qt::Key_R, Qt::ControlModifier);
  EXPECT_TRUE(h.takeSent().empty());
}

TEST(DashBody, CardEventsKeepWholeNumbers) {
  ScreensHarness h;
  h.open(dashboardView());
  // A bar index that arrives as the double 3.0 must reach the core as the integer 3.
  h.screens->send(QVariantMap{{"BarClicked", 2}});
  h.screens->send(QVariantMap{{"BarClicked", 3.0}});
  h.screens->send(QStringLiteral("ClearHour"));
  EXPECT_EQ(h.takeSent(), (Sent{R"({"BarClicked":2})", R"({"BarClicked":3})", R"("ClearHour")"}));
}

// One wheel event as a platform layer hands it to the window.
struct Wheel {
  Qt::ScrollPhase phase = Qt::NoScrollPhase;
  QPoint pixels;
  QPoint angle;
  int afterMs = 16;  // since the event before
};

// Wheel events of two swipes, back then forward, shaped as each of Qt's
// platform layers delivers them (see scrollFacts), with a mouse wheel turned
// between them where the layer has one.
struct Layer {
  const char* name;
  bool touchpadDevice;  // the event's device is typed as a touchpad
  std::vector<Wheel> events;
};

// In each layer, positive horizontal deltas form the first swipe and negative ones the second, and
// the test expects Prev before Next. The X11 touchpad layer has no phases, so only its 300 ms
// pause separates the two swipes. The wheel clicks between swipes must step nothing.
std::vector<Layer> layers() {
  using W = Wheel;
  return {
      {"macOS: phases and momentum",
       false,
       {W{Qt::ScrollBegin, {50, 2}, {100, 4}}, W{Qt::ScrollUpdate, {50, 2}, {100, 4}}, W{Qt::ScrollUpdate, {100, 0}, {200, 0}},
        W{Qt::ScrollEnd, {}, {}}, W{Qt::ScrollMomentum, {300, 0}, {600, 0}}, W{Qt::ScrollEnd, {}, {}},
        W{Qt::ScrollBegin, {-95, 0}, {-190, 0}, 40}}},
      {"Wayland, finger: phases whose begin and end carry no distance",
       false,
       {W{Qt::ScrollBegin, {}, {}}, W{Qt::ScrollUpdate, {60, 0}, {720, 0}}, W{Qt::ScrollUpdate, {60, 0}, {720, 0}},
        W{Qt::ScrollEnd, {}, {}}, W{Qt::NoScrollPhase, {}, {120, 0}, 40},  // a wheel click
        W{Qt::ScrollBegin, {}, {}, 40}, W{Qt::ScrollUpdate, {-60, 0}, {-720, 0}}, W{Qt::ScrollUpdate, {-60, 0}, {-720, 0}},
        W{Qt::ScrollEnd, {}, {}}}},
      {"X11, libinput touchpad: no phase, angle deltas alone",
       true,
       {W{Qt::NoScrollPhase, {}, {400, 0}}, W{Qt::NoScrollPhase, {}, {400, 0}}, W{Qt::NoScrollPhase, {}, {400, 0}},
        W{Qt::NoScrollPhase, {}, {-400, 8}, 300}, W{Qt::NoScrollPhase, {}, {-400, 0}}, W{Qt::NoScrollPhase, {}, {-400, 0}}}},
      {"X11, a driver with pixel deltas: no phase",
       false,
       {W{Qt::NoScrollPhase, {50, 0}, {50, 0}}, W{Qt::NoScrollPhase, {50, 0}, {50, 0}}, W{Qt::NoScrollPhase, {50, 0}, {50, 0}},
        W{Qt::NoScrollPhase, {}, {120, 0}, 40},  // a wheel click
        W{Qt::NoScrollPhase, {-50, 0}, {-50, 0}, 300}, W{Qt::NoScrollPhase, {-50, 0}, {-50, 0}}}},
  };
}

// The manual clock stands in for wall time in the swipe area, so each event's afterMs gap, not the
// speed of the machine, decides where one gesture ends.
TEST(DashBody, TwoFingerSwipesStepOncePerGestureOnEveryPlatformLayer) {
  const QPointingDevice touchpad(QStringLiteral("test touchpad"), 4242, QInputDevice::DeviceType::TouchPad,
                                 QPointingDevice::PointerType::Finger,
                                 QInputDevice::Capability::Position | QInputDevice::Capability::Scroll, 5, 0);
  for (const Layer& layer : layers()) {
    SCOPED_TRACE(layer.name);
    ScreensHarness h;
    auto doc = dashboardView();
    set(doc, {}, "prevDisabled", false);
    set(doc, {}, "nextDisabled", false);
    h.open(doc);
    panel::testing::ManualClock clock;
    // Fails the layer if the item is missing or is not a SwipeArea.
    auto* swipe = qobject_cast<SwipeArea*>(h.find("trackpadSwipe"));
    ASSERT_NE(swipe, nullptr);
    swipe->setClock(clock);
    // Events are aimed at a point inside the summary card, where the swipe area receives them.
    const QPointF at = h.find("summaryCard")->mapToScene(QPointF(40, 40));
    for (const Wheel& w : layer.events) {
      clock.advance(std::chrono::milliseconds(w.afterMs));
      const QPointingDevice* device = layer.touchpadDevice ? &touchpad : QPointingDevice::primaryPointingDevice();
      QWheelEvent event(at, h.view->mapToGlobal(at), w.pixels, w.angle, Qt::NoButton, Qt::NoModifier, w.phase, false,
                        Qt::MouseEventNotSynthesized, device);
      // Sent straight to the view, as a platform layer would deliver it.
      QCoreApplication::sendEvent(h.view.get(), &event);
    }
    h.settle();
    // Two gestures per layer, each stepping exactly once, whatever its number of events or its
    // momentum tail.
    EXPECT_EQ(h.takeSent(), (Sent{R"("Prev")", R"("Next")"}));
  }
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
  // Whether the iOS dashboard shows the notifications card follows whether the model's t.infos is
  // present.
  const bool infos = !panel::testing::at(doc, {"t", "infos"}).is_null();
  EXPECT_EQ(h.findAll("notificationsCard").size(), infos ? 1 : 0);
  // Data-check rows: a divider under every row but the last.
  const auto rows = h.findAll("checkRow");
  ASSERT_FALSE(rows.isEmpty());
  EXPECT_EQ(h.findAll("checkDivider").size(), rows.size() - 1);
}

// Spies on all six card signals before a refresh that changes only the first list row's duration.
// Only listChanged may fire, and only once, and Screens must then hand over the new value.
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
