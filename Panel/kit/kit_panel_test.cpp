// The panel core against the real core and kit of this process: a small
// history is collected from stream files, the panel starts and settles, and
// the dashboard it decodes shows the figure the streams add up to.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QVariantMap>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Panel/core/panel_core.h"
#include "Panel/kit/kit_bridge.h"
#include "Panel/testing/manual_clock.h"
#include "Panel/testing/qt_support.h"
#include "Panel/theme/icon_cache.h"
#include "collector/testing/test_home.h"
#include "dwbkit/include/dwbkit.h"
#include "shared/i18n/locale.h"
#include "util/atomic_file.h"
#include "util/testing/temp_dir.h"

namespace panel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using collector::focus::FocusEvent;
using collector::testing::TestHome;

constexpr double kCfEpoch = 978307200;  // 2001-01-01 in seconds since 1970
constexpr double kDay = 1741737600;     // 2025-03-12 00:00 UTC
double at(int hour, int minute) { return kDay + hour * 3600.0 + minute * 60.0 - kCfEpoch; }

// The kit is process-wide: one home, data folder and collect for all tests.
struct KitFixture {
  util::testing::TempDir tmp;
  TestHome home{tmp.path() / "home"};
  fs::path data = tmp.path() / "data";
  // This Mac's morning: three uses of two apps.
  std::vector<FocusEvent> mac{{"com.example.editor", at(9, 0), true},   {"com.example.editor", at(9, 30), false},
                              {"com.example.browser", at(9, 30), true}, {"com.example.browser", at(10, 15), false},
                              {"com.example.editor", at(10, 15), true}, {"com.example.editor", at(10, 20), false}};
  std::vector<FocusEvent> phone{{"com.example.chat", at(8, 0), true}, {"com.example.chat", at(8, 20), false}};
  std::string collectReport;

  KitFixture() {
    TestHome::write_stream(home.make_local_dir(), "mac", mac, static_cast<std::int64_t>(kDay) + 10 * 3600 + 1200);
    home.write_sync_db({.iphones = {"P1"}});
    TestHome::write_stream(home.make_remote_dir("P1"), "phone", phone, static_cast<std::int64_t>(kDay) + 8 * 3600 + 1200);
    // The apps' names are known already, so nothing is looked up on the network.
    fs::create_directories(data);
    const std::string meta =
        R"({"com.example.chat":{"name":"Chat","genre":"Social Networking","system":false,"icon":false},)"
        R"("mac:com.example.browser":{"name":"Browser","genre":"Productivity","system":false,"icon":false},)"
        R"("mac:com.example.editor":{"name":"Editor","genre":"Productivity","system":false,"icon":false}})";
    EXPECT_TRUE(util::write_file_atomically(data / "meta.json", meta));
    setenv("HOME", home.home().c_str(), 1);
    dwb_init(data.c_str(), "us");
    char* report = dwb_collect();
    collectReport = report;
    dwb_free_string(report);
  }

  // Seconds of use on this Mac, from the streams' own pairs.
  double macSeconds() const {
    double seconds = 0;
    for (std::size_t i = 0; i + 1 < mac.size(); i += 2) seconds += mac[i + 1].cf - mac[i].cf;
    return seconds;
  }
};

// Built by the first test that needs it and removed, folder and all, once all
// tests are done: in TearDown of a global environment, which runs inside
// RUN_ALL_TESTS while the application and the kit still run. A static would go
// only after main, with the kit's worker threads still running and its
// history still open in the folder.
std::unique_ptr<KitFixture> fixture;

KitFixture& kit() {
  if (!fixture) fixture = std::make_unique<KitFixture>();
  return *fixture;
}

class KitFixtureRemoval : public ::testing::Environment {
  void TearDown() override { fixture.reset(); }
};
[[maybe_unused]] ::testing::Environment* const kitFixtureRemoval =
    ::testing::AddGlobalTestEnvironment(new KitFixtureRemoval);

TEST(PanelOverTheKit, SettlesOnTheDashboardOfTheCollectedHistory) {
  KitFixture& k = kit();
  ASSERT_NE(k.collectReport.find(R"("changed":true)"), std::string::npos) << k.collectReport;

  panel::testing::ManualClock clock;
  clock.setNowMs(kDay * 1000 + 12 * 3600 * 1000.0);  // noon of the same day
  clock.setTimeZoneId("UTC");
  IconStore store;
  IconCache icons{store};
  PanelCore core{std::make_shared<KitBridge>(), std::make_shared<KitHost>(), PanelCore::Options{&clock, &icons, 4}};

  auto settle = [&] {
    bool done = false;
    core.settled(60s, [&] { done = true; });
    ASSERT_TRUE(panel::testing::spinUntil([&] { return done; }, 60s));
  };
  core.start();
  settle();
  ASSERT_TRUE(core.hasViewModel());
  EXPECT_FALSE(core.vm()->setup.has_value());  // the facts count as ready

  core.dispatch(QVariantMap{{"SetDevice", "mac"}});
  core.dispatch(QVariantMap{{"SetMode", "day"}});
  settle();
  const auto vm = core.vm();
  ASSERT_TRUE(vm && vm->dash);
  EXPECT_EQ(vm->device, "mac");
  EXPECT_EQ(vm->mode, "day");
  EXPECT_EQ(vm->anchor, "2025-03-12");
  EXPECT_EQ(vm->dash->hero.value.toStdString(), shared::i18n::Locale::English.dur(k.macSeconds()));
  EXPECT_EQ(vm->dash->chart.bars.size(), 24);
  QStringList names;
  for (const model::ListRow& row : vm->dash->list.rows) names << row.name;
  EXPECT_EQ(names, (QStringList{"Browser", "Editor"}));
}

TEST(PanelOverTheKit, HostAnswersFromTheKit) {
  kit();
  KitHost host;
  const HostReply status = host.get("/api/status");
  EXPECT_EQ(status.status, 200);
  EXPECT_NE(status.body.find("latest_mac"), std::string::npos);
  EXPECT_EQ(host.get("/api/nothing").status, 404);
  EXPECT_EQ(host.get("/icon/mac%3Acom%2Eexample%2Eeditor").status, 404);  // no icon file

  const std::optional<std::string> unknown = host.setup();
  ASSERT_TRUE(unknown);
  EXPECT_NE(unknown->find(R"("login_item":null)"), std::string::npos);
  KitHost withLoginItem({.loginItem = [] { return std::optional<bool>(true); }});
  EXPECT_NE(withLoginItem.setup()->find(R"("login_item":true)"), std::string::npos);

  std::vector<SystemRequest> asked;
  QString copied;
  KitHost shell({.system = [&](const SystemRequest& r) { asked.push_back(r); },
                 .copy = [&](const QString& text) { copied = text; }});
  shell.system(RestartSync{});
  shell.copy("{}");
  EXPECT_EQ(asked, std::vector<SystemRequest>{RestartSync{}});
  EXPECT_EQ(copied, "{}");
}

}  // namespace
}  // namespace panel
