// The window's root view: the panel's own screens over the panel core,
// with the donation link this build names.
#include "Dwellbook/app/panel_root.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWidget>
#include <QTest>
#include <memory>

#include "Panel/core/panel_core.h"
#include "Panel/testing/fake_bridge.h"
#include "Panel/testing/qt_support.h"
#include "Panel/testing/recording_host.h"
#include "Panel/testing/view_fixture.h"
#include "util/json.h"

namespace dwellbook::app {
namespace {

using panel::testing::FakeBridge;

// Searches the root's whole tree by object name. It yields null when the root failed to load or no
// item has that name, so callers check before using the result.
QQuickItem* named(QQuickWidget& view, const char* name) {
  return view.rootObject() ? view.rootObject()->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
}

TEST(PanelRootView, ShowsThePanelsScreensWithTheBuildsDonationLink) {
  const DonationLink donation = donationLink();
  EXPECT_FALSE(donation.label.isEmpty());
  EXPECT_EQ(donation.page.scheme(), "https");

  auto bridge = std::make_shared<FakeBridge>();
  // Each send answers with a render effect numbered 1, 2, 3 and so on from the mutable counter, so
  // successive renders differ.
  bridge->onSend = [n = 1u](std::string_view) mutable { return panel::testing::effects({panel::testing::render(n++)}); };
  panel::PanelCore core(bridge, std::make_shared<panel::testing::RecordingHost>());
  // No options menu is passed, so the headers get no accessory button.
  std::unique_ptr<QWidget> widget(makePanelRootView(core, nullptr));
  auto* view = qobject_cast<QQuickWidget*>(widget.get());
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->rootObject(), nullptr);
  view->resize(760, 900);
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
  EXPECT_EQ(view->rootObject()->objectName(), "panelView");
  EXPECT_TRUE(named(*view, "spinner")->isVisible());  // no view model yet

  // The root started the core; its first view model brings the dashboard.
  ASSERT_TRUE(panel::testing::spinUntil([&] { return !bridge->sent.empty(); }));
  EXPECT_EQ(bridge->sent.front().substr(0, 9), R"({"Start":)");
  // The view reply is set only after Start went out, so the Refresh dispatched next is what brings
  // the dashboard view model.
  bridge->viewReply = panel::testing::viewReply(util::json::write(panel::testing::dashboardView()));
  core.dispatch(QStringLiteral("Refresh"));
  ASSERT_TRUE(panel::testing::spinUntil([&] { return core.hasViewModel() && named(*view, "dashboardView") != nullptr; }));
  // Lets the dashboard's bindings settle before the link and the figure are read.
  panel::testing::drainEvents();
  QQuickItem* link = named(*view, "donateLink");
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->isVisible());
  // The link's accessible name carries the donation label, which shows that the build's label
  // reached the header.
  EXPECT_EQ(link->property("accessibleName").toString(), donation.label);
  QQuickItem* figure = named(*view, "heroValue");
  ASSERT_NE(figure, nullptr);
  // The shown hero figure must equal the text in the core's current view model.
  EXPECT_EQ(figure->property("text").toString(), core.vm()->dash->hero.value);
}

}  // namespace
}  // namespace dwellbook::app
