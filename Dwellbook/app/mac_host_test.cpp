// MacHost: the status collect, the category artwork, cloud rounds after a
// saved change, the setup facts, the core's system requests and where the
// copied JSON goes (the clipboard, or a file that must be written or shown
// as failed).
#include "Dwellbook/app/mac_host.h"

#include <gtest/gtest.h>

#include <QImage>
#include <future>

#include "Dwellbook/app/export_saver.h"
#include "Dwellbook/app/kit.h"
#include "Dwellbook/app/testing/fakes.h"
#include "Dwellbook/platform/testing/manual_clock.h"
#include "Dwellbook/platform/testing/recording_log.h"
#include "Panel/testing/qt_support.h"
#include "Panel/theme/palette.h"
#include "util/atomic_file.h"
#include "util/json.h"
#include "util/testing/temp_dir.h"

namespace dwellbook::app {
namespace {

using namespace std::chrono_literals;
using testing::EventLog;

struct HostRig {
  EventLog events;
  testing::FakeKitCalls calls{events};
  platform::testing::ManualClock clock;  // 2025-03-07 12:00 UTC
  platform::testing::RecordingLogSink log;
  Kit kit{calls, clock};
  testing::FakeLoginItem loginItem{events};
  testing::FakeDesktop desktop{events};
  testing::FakeSaveDialog dialog{events};
  testing::FakeAlerts alerts{events};
  ExportSaver exports{{clock, dialog, alerts, desktop, platform::Logger(log, "panel")}};
  int soon = 0;
  int now = 0;
  MacHost host{{.kit = kit,
                .loginItem = loginItem,
                .desktop = desktop,
                .exports = exports,
                .log = platform::Logger(log, "panel"),
                .restartSync = [this] { events.add("restartSync"); },
                .scheduleSoon = [this] { ++soon; },
                .syncNow = [this] { events.add("syncNow"); ++now; }}};

  HostRig() {
    calls.answer([](const std::string& path) -> KitResponse {
      if (path == "/api/setup") return {200, "application/json", R"({"disk_access":true,"login_item":null})"};
      if (path.starts_with("/api/overrides/save?bad")) return {400, "application/json", R"({"error":"bad"})"};
      if (path.starts_with("/api/overrides/save")) return {200, "application/json", R"({"ok":true})"};
      if (path.starts_with("/api/status")) return {200, "application/json", R"({"latest_mac":null})"};
      return {404, "application/json", R"({"error":"no icon"})"};
    });
  }
};

TEST(MacHost, StatusWaitsForOneMoreCollect) {
  HostRig rig;
  rig.kit.start("/data", "us");
  ASSERT_TRUE(rig.calls.waitForCollects(1));
  rig.host.get("/api/status");
  EXPECT_EQ(rig.calls.finishedCollects(), 2);
  EXPECT_EQ(rig.events.matching("kit.").back(), "kit.request /api/status");
  rig.host.get("/api/events?device=all");
  EXPECT_EQ(rig.calls.finishedCollects(), 2);
}

QImage image(const std::string& png) {
  return QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG");
}

TEST(MacHost, CategoryArtworkInTheCurrentAppearance) {
  HostRig rig;
  const panel::HostReply light = rig.host.get("/icon/category%3Asocial");
  ASSERT_EQ(light.status, 200);
  const QImage lightImage = image(light.body);
  ASSERT_EQ(lightImage.size(), QSize(96, 96));
  // The social tile's colour at the middle of the left edge; the corners stay clear.
  EXPECT_EQ(lightImage.pixelColor(4, 48).rgb(), QColor("#2a78d6").rgb());  // the categories screen's colour
  EXPECT_EQ(lightImage.pixelColor(0, 0).alpha(), 0);

  // "other" has no colour of its own: the fallback tint, which follows the appearance.
  const QImage otherLight = image(rig.host.get("/icon/category%3Aother").body);
  rig.host.setAppearance(panel::Appearance::Dark);
  const QImage otherDark = image(rig.host.get("/icon/category%3Aother").body);
  EXPECT_EQ(otherLight.pixelColor(4, 48).rgb(), panel::palette::fallbackTint.light);
  EXPECT_EQ(otherDark.pixelColor(4, 48).rgb(), panel::palette::fallbackTint.dark);
  EXPECT_TRUE(rig.events.matching("kit.request").empty());

  // No artwork for "system" or an unknown key: the kit answers as for any app.
  EXPECT_EQ(rig.host.get("/icon/category%3Asystem").status, 404);
  EXPECT_EQ(rig.host.get("/icon/category%3Anope").status, 404);
  EXPECT_EQ(rig.events.matching("kit.request"),
            (std::vector<std::string>{"kit.request /icon/category%3Asystem", "kit.request /icon/category%3Anope"}));
}

TEST(MacHost, SavedOverridesAskForOneRoundEach) {
  HostRig rig;
  EXPECT_EQ(rig.host.get("/api/overrides/save?bad=1").status, 400);
  panel::testing::drainEvents();
  EXPECT_EQ(rig.soon, 0);
  // From a data worker, as the panel asks; the round is asked on the main thread.
  std::async(std::launch::async, [&] { return rig.host.get("/api/overrides/save?overrides=%7B%7D"); }).get();
  std::async(std::launch::async, [&] { return rig.host.get("/api/overrides/save?overrides=%7B%7D"); }).get();
  EXPECT_EQ(rig.soon, 0);
  panel::testing::drainEvents();
  EXPECT_EQ(rig.soon, 2);
}

TEST(MacHost, SetupFactsCarryTheLoginItem) {
  HostRig rig;
  auto facts = util::json::parse(rig.host.setup().value());
  EXPECT_EQ(facts->find("login_item")->as_bool(), false);
  rig.loginItem.enabled = true;
  facts = util::json::parse(rig.host.setup().value());
  EXPECT_EQ(facts->find("login_item")->as_bool(), true);
  EXPECT_EQ(facts->find("disk_access")->as_bool(), true);

  // Anything but facts reaches the core as the kit wrote it.
  rig.calls.answer([](const std::string&) { return KitResponse{502, "application/json", R"({"error":"no sync db"})"}; });
  EXPECT_EQ(rig.host.setup(), R"({"error":"no sync db"})");
  rig.calls.answer([](const std::string&) { return KitResponse{200, "application/json", "[1]"}; });
  EXPECT_EQ(rig.host.setup(), "[1]");
}

TEST(MacHost, SystemRequests) {
  HostRig rig;
  rig.host.system(panel::OpenSettings{"fullDiskAccess"});
  rig.host.system(panel::OpenSettings{"iphoneSettings"});  // no page
  rig.host.system(panel::LoginItem{true});
  rig.host.system(panel::LoginItem{false});
  rig.host.system(panel::RestartSync{});
  rig.host.system(panel::Relaunch{});
  EXPECT_EQ(rig.events.events(),
            (std::vector<std::string>{
                "desktop.pane x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_AllFiles",
                "login.on", "login.off", "restartSync", "syncNow", "desktop.relaunch"}));
  panel::testing::drainEvents();
  EXPECT_EQ(rig.events.events().back(), "desktop.quit");  // the old instance quits once the new one is asked for
}

TEST(MacHost, CopyGoesToTheClipboardUnlessAFileWasAskedFor) {
  HostRig rig;
  rig.host.copy("{\"a\":1}");
  EXPECT_EQ(rig.desktop.clipboard, "{\"a\":1}");

  util::testing::TempDir tmp;
  rig.dialog.answers.push_back(tmp.path() / "out.json");
  rig.host.setExportToFile(true);
  rig.host.copy("{\"b\":2}");
  EXPECT_FALSE(rig.host.exportToFile());
  panel::testing::drainEvents();
  EXPECT_EQ(rig.dialog.proposed, (std::vector<QString>{"dwellbook-2025-03-07.json"}));
  EXPECT_EQ(util::read_file(tmp.path() / "out.json").value(), "{\"b\":2}");

  // A cancelled dialog writes nothing, and the next copy is the clipboard's.
  rig.host.setExportToFile(true);
  rig.host.copy("{\"c\":3}");
  panel::testing::drainEvents();
  rig.host.copy("{\"d\":4}");
  EXPECT_EQ(rig.desktop.clipboard, "{\"d\":4}");
  EXPECT_TRUE(rig.alerts.shown.empty());
}

TEST(MacHost, AnExportThatCannotBeWrittenIsShown) {
  HostRig rig;
  util::testing::TempDir tmp;
  rig.dialog.answers.push_back(tmp.path() / "missing-folder" / "out.json");
  rig.host.setExportToFile(true);
  rig.host.copy("{}");
  panel::testing::drainEvents();
  ASSERT_EQ(rig.alerts.shown.size(), 1u);
  EXPECT_EQ(rig.alerts.shown[0].first, "The export could not be saved.");
  EXPECT_TRUE(rig.alerts.shown[0].second.contains("missing-folder")) << rig.alerts.shown[0].second.toStdString();
  const auto errors = rig.log.messages(platform::LogLevel::kError);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("export: ")) << errors[0];
}

}  // namespace
}  // namespace dwellbook::app
