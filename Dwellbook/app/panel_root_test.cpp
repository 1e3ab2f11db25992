// The window's stand-in root: what it shows for each state of the panel.
#include "Dwellbook/app/panel_root.h"

#include <gtest/gtest.h>

#include "Panel/core/panel_core.h"
#include "Panel/testing/fake_bridge.h"
#include "Panel/testing/qt_support.h"
#include "Panel/testing/recording_host.h"
#include "Panel/testing/view_fixture.h"
#include "util/json.h"

namespace dwellbook::app {
namespace {

using panel::testing::FakeBridge;

TEST(PanelRootModel, SpinnerSetupAndDashboard) {
  auto bridge = std::make_shared<FakeBridge>();
  bridge->onSend = [](std::string_view) { return panel::testing::effects({panel::testing::render(1)}); };
  panel::PanelCore core(bridge, std::make_shared<panel::testing::RecordingHost>());
  PanelRootModel root(core);
  int changes = 0;
  QObject::connect(&root, &PanelRootModel::changed, [&] { ++changes; });

  EXPECT_EQ(root.screen(), "spinner");
  EXPECT_EQ(root.title(), "…");
  EXPECT_FALSE(root.showsFigure());

  const util::json::Value dashboard = panel::testing::dashboardView();
  bridge->viewReply = panel::testing::viewReply(util::json::write(dashboard));
  core.start();
  ASSERT_TRUE(panel::testing::spinUntil([&] { return core.hasViewModel(); }));
  EXPECT_GE(changes, 1);
  EXPECT_EQ(root.screen(), "dashboard");
  EXPECT_TRUE(root.showsFigure());
  EXPECT_EQ(root.title(), core.vm()->t.title);
  EXPECT_EQ(root.caption(), core.vm()->rangeLabel);
  EXPECT_EQ(root.figure(), core.vm()->dash->hero.value);
  EXPECT_FALSE(root.figure().isEmpty());

  bridge->viewReply = panel::testing::viewReply(panel::testing::fullViewText());  // holds the setup screen
  core.dispatch(QStringLiteral("Refresh"));
  ASSERT_TRUE(panel::testing::spinUntil([&] { return core.vm()->setup.has_value(); }));
  EXPECT_EQ(root.screen(), "setup");
  EXPECT_FALSE(root.showsFigure());
  EXPECT_EQ(root.title(), core.vm()->setup->title);
  EXPECT_EQ(root.caption(), core.vm()->setup->intro);
  EXPECT_EQ(root.background().rgb(), QColor("#F2F2F7").rgb());  // the light palette of the offscreen platform
}

}  // namespace
}  // namespace dwellbook::app
