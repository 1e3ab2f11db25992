// The launch sequence and reopening, over fakes of the machine.
#include <gtest/gtest.h>

#include "Dwellbook/app/application.h"
#include "Dwellbook/app/panel_window.h"
#include "Dwellbook/app/tray.h"
#include "Dwellbook/app/testing/app_rig.h"
#include "Dwellbook/cloud/cloud_writer.h"
#include "Dwellbook/platform/settings_keys.h"

namespace dwellbook::app {
namespace {

using namespace std::chrono_literals;
namespace keys = platform::keys;
using testing::AppRig;

// The position of the first event that starts with `prefix`; -1 when none.
int firstWith(const std::vector<std::string>& events, const std::string& prefix) {
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].starts_with(prefix)) return static_cast<int>(i);
  }
  return -1;
}

TEST(Launch, StepsRunInOrder) {
  AppRig rig;
  rig.settings->setValue(keys::kBrowserAccess, true);
  rig.launch();
  const std::vector<std::string> events = rig.events.events();
  const int login = firstWith(events, "login.on");
  const int dock = firstWith(events, "desktop.regular");
  const int kit = firstWith(events, "kit.init " + (rig.tmp.path() / "data").string() + " us");
  const int collect = firstWith(events, "kit.collect");
  const int updater = firstWith(events, "updater.start");
  const int server = firstWith(events, "server.start");
  const int start = firstWith(events, R"(core {"Start")");
  ASSERT_GE(login, 0);
  EXPECT_LT(login, dock);
  EXPECT_LT(dock, kit);
  EXPECT_LT(kit, collect);  // the first tick right after the kit starts, not a minute later
  EXPECT_LT(kit, updater);
  EXPECT_LT(updater, server);
  EXPECT_LT(server, start);  // the web server before the panel
  EXPECT_TRUE(rig.app->window().isVisible());
  EXPECT_TRUE(rig.settings->flag(keys::kDidApplyLoginDefault));
  // Cloud sync started between the kit and the updater: its first round waits 10 s.
  EXPECT_EQ(rig.settings->text(keys::kCloudEnvironment), "production");
  int rounds = 0;
  QObject::connect(&rig.app->cloud(), &cloud::CloudWriter::roundStarted, [&] { ++rounds; });
  rig.clock.advance(9s);
  EXPECT_EQ(rounds, 0);
  rig.clock.advance(1s);
  EXPECT_EQ(rounds, 1);
}

TEST(Launch, LoginItemOnlyTheFirstTimeAndWhateverItsOutcome) {
  AppRig first;
  first.loginItem.fails = true;
  first.launch();
  EXPECT_EQ(first.events.matching("login."), (std::vector<std::string>{"login.on"}));
  EXPECT_TRUE(first.settings->flag(keys::kDidApplyLoginDefault));  // stored although it failed
  EXPECT_TRUE(first.app->window().isVisible());                      // and the launch went on

  AppRig later;  // the user has turned "Open at Login" off since
  later.settings->setValue(keys::kDidApplyLoginDefault, true);
  later.launch();
  EXPECT_TRUE(later.events.matching("login.").empty());
}

TEST(Launch, UserChoicesDecideDockAndServer) {
  AppRig rig;
  rig.settings->setValue(keys::kShowDockIcon, false);
  rig.launch();
  EXPECT_TRUE(rig.events.matching("desktop.regular").empty());
  EXPECT_TRUE(rig.events.matching("server.").empty());  // "browserAccess" never set
  // The defaults are registered, not stored: the user's value stands.
  EXPECT_FALSE(rig.settings->flag(keys::kShowDockIcon));
  EXPECT_TRUE(rig.settings->flag(keys::kShowMenuBarIcon));
  EXPECT_FALSE(rig.settings->contains(keys::kShowMenuBarIcon));
}

TEST(Launch, ReopenShowsTheClosedWindow) {
  AppRig rig;
  rig.launch();
  rig.app->window().window()->close();
  ASSERT_TRUE(rig.spinUntil([&] { return rig.app->window().window() == nullptr; }));
  rig.app->reopen();
  EXPECT_TRUE(rig.app->window().isVisible());
}

TEST(Launch, TrayFollowsItsSettingWhereTheDesktopHasOne) {
  AppRig withTray({.trayAvailable = true});
  withTray.launch();
  ASSERT_NE(withTray.app->tray(), nullptr);
  EXPECT_TRUE(withTray.app->tray()->isShown());
  withTray.settings->setValue(keys::kShowMenuBarIcon, false);
  EXPECT_FALSE(withTray.app->tray()->isShown());
  withTray.settings->setValue(keys::kShowMenuBarIcon, true);
  EXPECT_TRUE(withTray.app->tray()->isShown());

  AppRig without;  // no tray host: the window alone, and the setting keeps its value
  without.launch();
  EXPECT_FALSE(without.app->tray()->isShown());
  EXPECT_TRUE(without.settings->flag(keys::kShowMenuBarIcon));
}

}  // namespace
}  // namespace dwellbook::app
