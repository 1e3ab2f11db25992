// The panel window: how the panel starts in it, what it keeps of the user's
// choices, what a close gives back and when the memory trim runs, the
// menus' commands and the full-history export.
#include "Dwellbook/app/panel_window.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTest>

#include "Dwellbook/app/export_saver.h"
#include "Dwellbook/app/mac_host.h"
#include "Dwellbook/app/testing/app_rig.h"
#include "Dwellbook/app/updates.h"
#include "Dwellbook/cloud/cloud_writer.h"
#include "Dwellbook/platform/settings_keys.h"
#include "Panel/core/panel_core.h"
#include "Panel/views/qt/screens.h"
#include "util/atomic_file.h"

namespace dwellbook::app {
namespace {

using namespace std::chrono_literals;
namespace keys = platform::keys;
using testing::AppRig;
using Events = std::vector<std::string>;

// The events the panel sent, without the refreshes and renders around them.
Events choices(const Events& events) {
  Events out;
  for (const std::string& e : events) {
    if (e.starts_with(R"({"Start")")) out.push_back("Start");
    else if (e.starts_with(R"({"SetDevice")") || e.starts_with(R"({"SetMode")") || e.starts_with(R"({"SetShowGroups")")) {
      out.push_back(e);
    }
  }
  return out;
}

TEST(PanelWindow, FirstShowStartsThePanelWithTheDefaults) {
  AppRig rig;
  rig.launch();
  EXPECT_EQ(choices(rig.core->takeEvents()), (Events{"Start", R"({"SetDevice":"all"})", R"({"SetMode":"day"})"}));
  const QMainWindow* window = rig.app->window().window();
  EXPECT_EQ(window->windowTitle(), "Dwellbook");
  EXPECT_EQ(window->minimumSize(), QSize(520, 560));
  EXPECT_EQ(window->size(), QSize(760, 900));
}

TEST(PanelWindow, RememberedChoicesAreSentAndKeptAsTheyChange) {
  AppRig rig;
  rig.settings->setValue(keys::kPanelDevice, "mac");
  rig.settings->setValue(keys::kPanelMode, "week");
  rig.settings->setValue(keys::kPanelShowGroups, true);
  rig.launch();
  EXPECT_EQ(choices(rig.core->takeEvents()),
            (Events{"Start", R"({"SetDevice":"mac"})", R"({"SetMode":"week"})", R"({"SetShowGroups":true})"}));

  panel::PanelCore& core = rig.app->panelCore();
  core.dispatch(QVariantMap{{"SetDevice", "ios"}});
  core.dispatch(QVariantMap{{"SetShowGroups", false}});
  ASSERT_TRUE(rig.spinUntil([&] { return core.vm() && core.vm()->device == "ios" && core.vm()->showGroups == false; }));
  EXPECT_EQ(rig.settings->text(keys::kPanelDevice), "ios");
  EXPECT_EQ(rig.settings->text(keys::kPanelMode), "week");
  EXPECT_FALSE(rig.settings->flag(keys::kPanelShowGroups));

  // Closing drops the view model; that is no choice, so nothing changes.
  rig.app->window().window()->close();
  ASSERT_TRUE(rig.spinUntil([&] { return rig.app->window().window() == nullptr; }));
  EXPECT_EQ(rig.settings->text(keys::kPanelDevice), "ios");
  // The next window starts from them; Start went out once per process.
  rig.core->takeEvents();
  rig.app->reopen();
  ASSERT_TRUE(rig.spinUntil([&] { return core.hasViewModel(); }));
  rig.drain();
  EXPECT_EQ(choices(rig.core->takeEvents()), (Events{R"({"SetDevice":"ios"})", R"({"SetMode":"week"})"}));
}

// The device, period and grouping each view model of a launch showed.
struct Shown {
  std::vector<std::tuple<QString, QString, std::optional<bool>>> seen;
  explicit Shown(panel::PanelCore& core) {
    QObject::connect(&core, &panel::PanelCore::vmChanged, [this, &core] {
      if (const auto vm = core.vm()) seen.emplace_back(vm->device, vm->mode, vm->showGroups);
    });
  }
};

// Over the panel's own QML root, which starts the core as it is built, and a
// settings file: launch, choose, quit, launch again.
TEST(PanelWindow, TheNextLaunchOpensOnTheLastChoicesOverTheRealRoot) {
  util::testing::TempDir dir;
  const QString file = QString::fromStdString((dir.path() / "Dwellbook.conf").string());
  using Choice = std::tuple<QString, QString, std::optional<bool>>;
  {
    AppRig rig({.realRootView = true, .settingsFile = file});
    Shown shown(rig.app->panelCore());
    rig.launch();
    ASSERT_FALSE(shown.seen.empty());
    // The first launch opens on the defaults, and every view model shows them.
    for (const Choice& c : shown.seen) EXPECT_EQ(c, (Choice{"all", "day", false}));
    auto* view = qobject_cast<QQuickWidget*>(rig.app->window().window()->centralWidget());
    ASSERT_NE(view, nullptr);
    auto* screens = view->rootObject()->property("screens").value<panel::views::Screens*>();
    ASSERT_NE(screens, nullptr);
    screens->pickDevice("ios");
    screens->pickMode("week");
    screens->switchGroups();
    ASSERT_TRUE(rig.spinUntil([&] { return shown.seen.back() == Choice{"ios", "week", true}; }));
  }
  AppRig rig({.realRootView = true, .settingsFile = file});
  Shown shown(rig.app->panelCore());
  rig.launch();
  ASSERT_FALSE(shown.seen.empty());
  for (const Choice& c : shown.seen) EXPECT_EQ(c, (Choice{"ios", "week", true}));
  rig.drain();
  EXPECT_EQ(rig.settings->text(keys::kPanelDevice), "ios");
  EXPECT_EQ(rig.settings->text(keys::kPanelMode), "week");
  EXPECT_TRUE(rig.settings->flag(keys::kPanelShowGroups));
}

TEST(PanelWindow, CloseReleasesThePanelAndTrimsFiveSecondsLater) {
  AppRig rig;
  rig.launch();
  int installs = 0;
  bool installedBeforeDropped = false;
  rig.app->updates()->holdInstall([&] { ++installs; });  // ready while the window is visible
  EXPECT_EQ(installs, 0);
  QObject::connect(&rig.app->window(), &PanelWindow::closed, [&] { installedBeforeDropped = installs == 1; });
  int trims = 0;
  QObject::connect(&rig.app->window(), &PanelWindow::trimmed, [&] { ++trims; });
  rig.core->takeEvents();

  rig.app->window().window()->close();
  ASSERT_TRUE(rig.spinUntil([&] { return rig.app->window().window() == nullptr; }));
  EXPECT_EQ(rig.core->takeEvents(), (Events{R"("Release")"}));
  EXPECT_FALSE(rig.app->panelCore().hasViewModel());
  EXPECT_TRUE(installedBeforeDropped);

  rig.clock.advance(4999ms);
  rig.drain();
  EXPECT_TRUE(rig.events.matching("kit.trim").empty());
  rig.clock.advance(1ms);
  ASSERT_TRUE(rig.spinUntil([&] { return trims == 1; }));
  EXPECT_EQ(rig.events.matching("kit.trim").size(), 1u);
}

TEST(PanelWindow, OnlyTheLastCloseTrimsAndAReopenedWindowNone) {
  AppRig rig;
  rig.launch();
  int trims = 0;
  QObject::connect(&rig.app->window(), &PanelWindow::trimmed, [&] { ++trims; });
  auto closeWindow = [&] {
    rig.app->window().window()->close();
    ASSERT_TRUE(rig.spinUntil([&] { return rig.app->window().window() == nullptr; }));
  };

  closeWindow();
  rig.clock.advance(2s);
  rig.app->reopen();
  rig.clock.advance(10s);  // the trim comes due while the window is open again
  rig.drain();
  EXPECT_EQ(trims, 0);

  closeWindow();
  rig.clock.advance(3s);
  rig.app->reopen();
  closeWindow();  // a second close within 5 s: the first trim is dropped
  rig.clock.advance(4s);
  rig.drain();
  EXPECT_EQ(trims, 0);
  rig.clock.advance(1s);
  ASSERT_TRUE(rig.spinUntil([&] { return trims == 1; }));
  rig.clock.advance(60s);
  rig.drain();
  EXPECT_EQ(trims, 1);
}

TEST(PanelWindow, NewDataRefreshesThePanelAndAsksForARound) {
  AppRig rig;
  rig.kit.queueReport(std::nullopt);  // the first tick finds nothing
  rig.kit.queueReport(R"({"access":"ok","changed":true,"devices":1,"error":null,"ms":1,"stored":{"changes":1,"intervals":1}})");
  int rounds = 0;
  QObject::connect(&rig.app->cloud(), &cloud::CloudWriter::roundStarted, [&] { ++rounds; });
  rig.launch();
  rig.core->takeEvents();
  rig.clock.advance(60s);  // the second tick; the first cloud round ran at 10 s
  EXPECT_EQ(rounds, 1);
  ASSERT_TRUE(rig.spinUntil([&] {
    const auto events = rig.core->events();
    return std::find(events.begin(), events.end(), R"("Refresh")") != events.end();
  }));
  ASSERT_TRUE(rig.spinUntil([&] { return !rig.app->cloud().isRunning(); }));  // the first round has ended
  // A minute after the last round began: 10 s from now.
  rig.clock.advance(9s);
  EXPECT_EQ(rounds, 1);
  rig.clock.advance(1s);
  EXPECT_EQ(rounds, 2);
}

TEST(PanelWindow, ExportAndCopyCommands) {
  AppRig rig;
  rig.launch();
  util::testing::TempDir tmp;
  rig.dialog.answers.push_back(tmp.path() / "dash.json");

  rig.app->run(Command::ExportJson);
  ASSERT_TRUE(rig.spinUntil([&] { return std::filesystem::exists(tmp.path() / "dash.json"); }));
  EXPECT_EQ(util::read_file(tmp.path() / "dash.json").value(), testing::ScriptedCore::kCopiedText);
  EXPECT_EQ(rig.dialog.proposed, (std::vector<QString>{"dwellbook-2025-03-07.json"}));

  rig.app->run(Command::CopyJson);  // after an export: the clipboard again
  ASSERT_TRUE(rig.spinUntil([&] { return !rig.desktop.clipboard.isEmpty(); }));
  EXPECT_EQ(rig.desktop.clipboard, testing::ScriptedCore::kCopiedText);

  rig.app->commands().postCategories();
  EXPECT_EQ(rig.core->events().back(), R"("OpenCategories")");
}

TEST(PanelWindow, ExportJsonOpensAClosedWindowFirstAndCopyJsonFindsNone) {
  AppRig rig;
  rig.launch();
  // Closed, and its content gone with it: the window is let go at once and
  // deleted on a later turn of the event loop, which a loaded machine may
  // not have reached yet.
  QPointer<QMainWindow> closing = rig.app->window().window();
  closing->close();
  ASSERT_TRUE(rig.spinUntil([&] { return rig.app->window().window() == nullptr && closing.isNull(); }));

  rig.core->takeEvents();
  rig.app->run(Command::CopyJson);  // no window, no panel to copy
  rig.drain();
  EXPECT_TRUE(rig.core->takeEvents().empty());
  EXPECT_TRUE(rig.desktop.clipboard.isEmpty());

  rig.app->run(Command::ExportJson);
  EXPECT_TRUE(rig.app->window().isVisible());
  ASSERT_TRUE(rig.spinUntil([&] { return rig.dialog.proposed.size() == 1; }));
}

TEST(PanelWindow, MenuBarShortcuts) {
  AppRig rig;
  rig.launch();
  QMainWindow* window = rig.app->window().window();
  QList<QAction*> actions;
  for (QAction* menu : window->menuBar()->actions()) actions += menu->menu()->actions();
  auto find = [&](const QString& title) -> QAction* {
    for (QAction* a : actions) {
      if (a->text() == title) return a;
    }
    return nullptr;
  };
  ASSERT_NE(find("Quit Dwellbook"), nullptr);
  EXPECT_EQ(find("Quit Dwellbook")->shortcut(), QKeySequence("Ctrl+Q"));
  find("Quit Dwellbook")->trigger();
  EXPECT_EQ(rig.events.matching("desktop.quit").size(), 1u);
  find("Check for Updates…")->trigger();
  EXPECT_EQ(rig.events.matching("updater.check").size(), 1u);
  find("Export JSON…")->trigger();
  ASSERT_TRUE(rig.spinUntil([&] { return rig.dialog.proposed.size() == 1; }));
}

TEST(PanelWindow, AnyWindowBecomingActiveRechecksTheSetup) {
  AppRig rig;
  rig.launch();
  rig.core->takeEvents();
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  rig.drain();
  const Events events = rig.core->takeEvents();
  EXPECT_NE(std::find(events.begin(), events.end(), R"({"SetupAction":"recheck"})"), events.end());
}

TEST(HistoryExport, RefusedByTheKitIsLoggedAndShown) {
  AppRig rig;
  rig.kit.answer([](const std::string&) { return KitResponse{500, "application/json", R"({"error":"disk full"})"}; });
  bool answered = false;
  QObject::connect(&rig.app->historyExport(), &HistoryExport::answered, [&] { answered = true; });
  rig.app->run(Command::ExportFullHistory);
  ASSERT_TRUE(rig.spinUntil([&] { return answered; }));
  EXPECT_TRUE(rig.dialog.proposed.empty());
  EXPECT_EQ(rig.errors(), (std::vector<std::string>{R"(export history: {"error":"disk full"})"}));
  ASSERT_EQ(rig.alerts.shown.size(), 1u);
  EXPECT_EQ(rig.alerts.shown[0], (std::pair<QString, QString>{"The history could not be exported.", "disk full"}));
}

TEST(HistoryExport, TheDocumentGoesToTheChosenFile) {
  AppRig rig;
  rig.kit.answer([](const std::string& path) {
    return path == "/api/export-history" ? KitResponse{200, "application/json", R"({"format":"dwellbook/1"})"}
                                         : KitResponse{404, std::nullopt, std::nullopt};
  });
  util::testing::TempDir tmp;
  rig.dialog.answers.push_back(tmp.path() / "all.json");
  rig.app->run(Command::ExportFullHistory);
  ASSERT_TRUE(rig.spinUntil([&] { return std::filesystem::exists(tmp.path() / "all.json"); }));
  EXPECT_EQ(rig.dialog.proposed, (std::vector<QString>{"dwellbook-full-2025-03-07.json"}));
  EXPECT_EQ(util::read_file(tmp.path() / "all.json").value(), R"({"format":"dwellbook/1"})");
  EXPECT_FALSE(rig.app->window().isVisible());  // the window is not brought forward
}

}  // namespace
}  // namespace dwellbook::app
