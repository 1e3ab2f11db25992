// The application over the real kit of this process. Each suite runs in a
// process of its own (the kit is set up once per process): ctest starts this
// binary once per suite with a filter.
//
// AppOverTheKit: the application starts offscreen over a demo home, collects,
// shows the dashboard, and quits cleanly on Ctrl+Q.
// CloudRestoreReachesThePanel: a second machine restores the first one's
// days from a shared record folder, and its panel hears "HistoryChanged".
// UnsavedHistory: a history another program holds locked is shown in the
// panel's banner and the options menu, logged once, and cleared after; the
// window opens another period meanwhile.
#include <gtest/gtest.h>

#include <array>

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <ctime>

#include "Dwellbook/app/application.h"
#include "Dwellbook/app/kit_tests/kit_machine.h"
#include "Dwellbook/app/desktop_services.h"
#include "Dwellbook/app/kit.h"
#include "Dwellbook/app/kit_calls.h"
#include "Dwellbook/app/panel_window.h"
#include "Dwellbook/app/sync_restart.h"
#include "Dwellbook/app/testing/fakes.h"
#include "Dwellbook/app/updates.h"
#include "Dwellbook/menu/options_menu.h"
#include "Dwellbook/cloud/cloud_writer.h"
#include "Dwellbook/cloud/folder_database.h"
#include "Dwellbook/cloud/sync_kit.h"
#include "Dwellbook/platform/settings_keys.h"
#include "Dwellbook/platform/testing/manual_clock.h"
#include "Dwellbook/platform/testing/memory_settings_store.h"
#include "Dwellbook/platform/testing/recording_log.h"
#include "Panel/core/panel_core.h"
#include "Panel/kit/kit_bridge.h"
#include "Panel/testing/qt_support.h"
#include "collector/testing/demo_home.h"
#include "collector/testing/sqlite_probe.h"
#include "collector/testing/statement_times.h"
#include "dwbkit/kit_state.h"
#include "dwbkit/testing/collected_week.h"
#include "util/atomic_file.h"
#include "util/json.h"
#include "util/testing/temp_dir.h"

namespace dwellbook::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// App lookups must not leave the machine: every proxied request is refused.
void keepLookupsLocal() {
  for (const char* proxy : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) setenv(proxy, "http://127.0.0.1:9", 1);
  unsetenv("no_proxy");
  unsetenv("NO_PROXY");
}

// A week of this Mac's and a phone's use up to now in a demo home in `tmp`,
// the process's home, both in use in its last minutes so that no rule on the
// age of the newest use (the silent-phone banner, the setup check) depends
// on the hour or weekday the test runs; lookups kept local.
void liveInDemoHome(const fs::path& tmp) {
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  collector::testing::write_demo_home(tmp / "home",
                                      {.weeks = 1, .phones = 1, .end_unix_s = now, .in_use_at_end = true});
  setenv("HOME", (tmp / "home").c_str(), 1);
  keepLookupsLocal();
}

// The kit's core functions, with every event the panel sends recorded.
class RecordingBridge final : public panel::CoreBridge {
 public:
  std::optional<std::string> send(std::string_view event) override {
    sent.emplace_back(event);
    return kit_.send(event);
  }
  std::optional<std::string> respond(std::uint32_t id, std::string_view output) override {
    return kit_.respond(id, output);
  }
  std::optional<std::string> view() override { return kit_.view(); }
  bool hasSent(const std::string& event) const { return std::find(sent.begin(), sent.end(), event) != sent.end(); }
  std::vector<std::string> sent;

 private:
  panel::KitBridge kit_;
};

// One machine over the real kit, its core bridge recording what it carries.
struct Machine : testing::KitMachine {
  std::shared_ptr<RecordingBridge> bridge;

  Machine(platform::Clock& c, const fs::path& data) : Machine(c, data, std::make_shared<RecordingBridge>()) {}

 private:
  Machine(platform::Clock& c, const fs::path& data, std::shared_ptr<RecordingBridge> b)
      : KitMachine(c, data, b, "machine-b"), bridge(std::move(b)) {}
};

// Pixels of `rect` in `image` that are much darker than the panel's light background.
int darkPixels(const QImage& image, const QRect& rect) {
  int dark = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      if (image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 100) ++dark;
    }
  }
  return dark;
}

TEST(AppOverTheKit, CollectsShowsTheDashboardAndQuitsOnCtrlQ) {
  util::testing::TempDir tmp;
  liveInDemoHome(tmp.path());
  platform::SystemClock clock;
  Machine machine(clock, tmp.path() / "data");
  Application& app = *machine.app;

  QImage shot;
  QRect figure, card;
  QString figureText;
  std::shared_ptr<const panel::model::ViewModel> shown;
  bool quitAsked = false;
  QTimer poll;
  // A rectangle of the window's image where `item` is drawn.
  auto placed = [](QQuickWidget* view, QQuickItem* item) {
    return QRectF(item->mapToScene(QPointF(0, 0)), item->size()).toAlignedRect().translated(view->pos());
  };
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const auto vm = app.panelCore().vm();
    QMainWindow* window = app.window().window();
    if (quitAsked || !vm || !vm->dash || window == nullptr || !QApplication::activeWindow()) return;
    auto* view = qobject_cast<QQuickWidget*>(window->centralWidget());
    QQuickItem* root = view ? view->rootObject() : nullptr;
    QQuickItem* item = root ? root->findChild<QQuickItem*>("heroValue") : nullptr;
    QQuickItem* summary = root ? root->findChild<QQuickItem*>("summaryCard") : nullptr;
    if (item == nullptr || summary == nullptr || item->property("text").toString().isEmpty()) return;
    // The first start's preparing sheet fades out over the dashboard: a
    // loaded machine can draw one frame of its fade twice.
    QQuickItem* sheet = root->findChild<QQuickItem*>("preparingLoader");
    if (sheet == nullptr || sheet->property("active").toBool()) return;
    // Drawn on the view's next frame: one more turn of the poll first.
    if (figureText != item->property("text").toString()) {
      figureText = item->property("text").toString();
      return;
    }
    // Taken once the motions have ended (a loaded machine may still be
    // fading a sheet out): the sampled pixels equal those of the poll before.
    const QImage now = window->grab().toImage();
    const QRect nowCard = placed(view, summary);
    auto samples = [&](const QImage& image) {
      std::array<QRgb, 3> at{};
      const QPoint points[] = {{5, image.height() - 5},
                               {nowCard.right() - 6, nowCard.center().y()},
                               {nowCard.left() - 6, nowCard.center().y()}};
      for (std::size_t k = 0; k < at.size(); ++k) at[k] = image.valid(points[k]) ? image.pixel(points[k]) : 0;
      return at;
    };
    if (shot.isNull() || shot.size() != now.size() || nowCard != card || samples(shot) != samples(now)) {
      shot = now;
      card = nowCard;
      return;
    }
    shown = vm;
    figure = placed(view, item);
    quitAsked = true;
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);  // "Quit Dwellbook"
  });
  poll.start(50);
  QTimer::singleShot(120s, [] { QApplication::exit(3); });
  QMetaObject::invokeMethod(&app, [&app] { app.launch(); }, Qt::QueuedConnection);
  ASSERT_EQ(QApplication::exec(), 0);
  poll.stop();
  ASSERT_TRUE(quitAsked) << "the application quit by itself";
  panel::testing::drainEvents();

  // Collected: the history holds this Mac's and the phone's uses.
  collector::store::testing::SqliteProbe db(tmp.path() / "data" / "history.sqlite");
  EXPECT_GT(std::stoi(db.one("SELECT count(*) FROM interval WHERE device = 'local'")), 0);
  EXPECT_GT(std::stoi(db.one("SELECT count(*) FROM interval WHERE device != 'local'")), 0);
  // The dashboard: the day's figure as the core worded it, drawn in the window.
  ASSERT_TRUE(shown && shown->dash);
  EXPECT_FALSE(shown->setup.has_value());
  EXPECT_EQ(figureText, shown->dash->hero.value);
  // Quitting closed the window the ordinary way: the panel let its view model go.
  EXPECT_EQ(app.window().window(), nullptr);
  EXPECT_TRUE(machine.settings->contains(platform::keys::kPanelFrame));
  EXPECT_FALSE(app.panelCore().hasViewModel());
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.size(), QSize(760, 900) * shot.devicePixelRatio());
  // The panel's own dashboard: its background, the summary card (white on
  // it, at its right padding halfway down) and the figure drawn in it.
  EXPECT_EQ(QColor(shot.pixel(5, shot.height() - 5)).rgb(), QColor("#F2F2F7").rgb());
  ASSERT_GT(card.width(), 400);
  EXPECT_EQ(QColor(shot.pixel(card.right() - 6, card.center().y())).rgb(), QColor("#FFFFFF").rgb());
  EXPECT_EQ(QColor(shot.pixel(card.left() - 6, card.center().y())).rgb(), QColor("#F2F2F7").rgb());
  EXPECT_TRUE(card.contains(figure));
  EXPECT_GT(darkPixels(shot, figure), 50) << "no figure drawn in " << figure.x() << "," << figure.y();
  EXPECT_TRUE(machine.log.messages(platform::LogLevel::kError).empty());

  machine.app.reset();  // everything taken down in order, under the sanitizers
}

TEST(UnsavedHistory, ALockedHistoryIsShownLoggedOnceAndClearedWhenATickSucceeds) {
  collector::testing::time_new_connections();  // before the application opens any
  util::testing::TempDir tmp;
  liveInDemoHome(tmp.path());
  platform::SystemClock clock;
  Machine machine(clock, tmp.path() / "data");
  Application& app = *machine.app;
  panel::PanelCore& core = app.panelCore();
  app.launch();
  using panel::testing::spinUntil;
  ASSERT_TRUE(spinUntil([&] { return core.vm() && core.vm()->dash; }, 60s));
  auto banner = [&] { return core.vm() && core.vm()->banner ? *core.vm()->banner : QString(); };
  EXPECT_EQ(banner(), "");
  // The line shown is the cloud's, whichever it is by now (its first round
  // comes 10 s after the start, or later on a loaded machine).
  auto showsCloudLine = [&] {
    return app.options()->statusLine() == app.cloud().statusLine() && app.options()->statusLine().startsWith("iCloud: ");
  };
  EXPECT_TRUE(showsCloudLine()) << app.options()->statusLine().toStdString();

  {
    // Another program writes the history and holds it: every tick fails.
    collector::store::testing::SqliteProbe other(tmp.path() / "data" / "history.sqlite");
    other.exec("BEGIN EXCLUSIVE");
    core.refresh();  // the panel's next look (a status request runs a tick first)
    ASSERT_TRUE(spinUntil([&] { return banner().contains("not being saved"); }, 60s)) << banner().toStdString();
    EXPECT_TRUE(banner().startsWith("New screen time is not being saved: store: ")) << banner().toStdString();
    // The history that can be read stays shown beside the banner, and
    // another period opens from the window's button without waiting for the
    // release: its fetch runs a tick first, which gives up after a second
    // (it used to take 20–90 s while the kit waited on the lock; the bound
    // leaves room for a loaded machine).
    ASSERT_TRUE(core.vm()->dash);
    auto* view = qobject_cast<QQuickWidget*>(app.window().window()->centralWidget());
    ASSERT_NE(view, nullptr);
    // The date bar shown (the phone and the Mac layouts each have one).
    auto shown = [&](const char* name) -> QQuickItem* {
      for (QQuickItem* item : view->rootObject()->findChildren<QQuickItem*>(name)) {
        if (item->isVisible()) return item;
      }
      return nullptr;
    };
    QQuickItem* prev = shown("prevButton");
    QQuickItem* range = shown("rangeText");
    ASSERT_TRUE(prev && range);
    // The first start's preparing sheet takes every click until it has
    // faded out, which a loaded machine may not have finished yet.
    auto* sheet = view->rootObject()->findChild<QQuickItem*>("preparingLoader");
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(spinUntil([&] { return !sheet->property("active").toBool(); }, 60s));
    const std::optional<QString> shownPeriod = core.vm()->dash->period;
    const QString shownRange = range->property("text").toString();
    collector::testing::forget_statement_times();
    const auto asked = std::chrono::steady_clock::now();
    QTest::mouseClick(view, Qt::LeftButton, {}, prev->mapToScene(QPointF(prev->width() / 2, prev->height() / 2)).toPoint());
    ASSERT_TRUE(spinUntil([&] { return core.vm()->dash && core.vm()->dash->period != shownPeriod; }, 60s));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, dwbkit::KitState::kWriteWait + 14s);
    // The bound above leaves a loaded machine so much room that a statement
    // sitting out the whole busy time-out (10 s) would pass it too. None of
    // the period change may have: one that does not wait takes milliseconds,
    // loaded machine or not.
    const collector::testing::SlowestStatement slowest = collector::testing::slowest_statement();
    EXPECT_GT(slowest.statements, 0u) << "the period change's statements were not timed";
    EXPECT_LT(slowest.took, dwbkit::testing::kGiveUpLimit) << slowest.sql;
    EXPECT_NE(range->property("text").toString(), shownRange);
    EXPECT_TRUE(banner().startsWith("New screen time is not being saved: ")) << banner().toStdString();
    ASSERT_TRUE(spinUntil([&] { return !showsCloudLine(); }, 60s));
    EXPECT_TRUE(app.options()->statusLine().startsWith("New screen time is not being saved (store: "))
        << app.options()->statusLine().toStdString();
    core.refresh();  // failing again is no news
    app.kit().collectNow();
    panel::testing::drainEvents();
    const auto errors = machine.log.messages(platform::LogLevel::kError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("collect: store: ")) << errors[0];
    other.exec("ROLLBACK");
  }
  core.refresh();
  // The history's problem gives way to the cloud's line again.
  ASSERT_TRUE(spinUntil([&] { return banner().isEmpty() && showsCloudLine(); }, 60s))
      << banner().toStdString() << " / " << app.options()->statusLine().toStdString();
  EXPECT_TRUE(machine.log.contains("collect: the history is being saved again"));
  EXPECT_EQ(machine.log.messages(platform::LogLevel::kError).size(), 1u);
  machine.app.reset();
}

TEST(CloudRestoreReachesThePanel, HistoryChangedAfterARestore) {
  util::testing::TempDir tmp;
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  const fs::path records = tmp.path() / "records";
  fs::create_directories(records);
  keepLookupsLocal();

  // Machine A, in a process of its own: three weeks, uploaded.
  collector::testing::write_demo_home(tmp.path() / "a" / "home",
                                      {.weeks = 3, .phones = 1, .end_unix_s = now, .in_use_at_end = true});
  ASSERT_TRUE(util::write_file_atomically(tmp.path() / "a" / "machine-id", "a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0\n"));
  {
    QProcess a;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString((tmp.path() / "a" / "home").string()));
    a.setProcessEnvironment(env);
    a.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    a.start(DWB_CLOUD_SYNC, {"--data", QString::fromStdString((tmp.path() / "a" / "data").string()), "--records",
                             QString::fromStdString(records.string()), "--settings",
                             QString::fromStdString((tmp.path() / "a" / "settings.ini").string()), "--machine-id",
                             QString::fromStdString((tmp.path() / "a" / "machine-id").string())});
    ASSERT_TRUE(a.waitForFinished(240000));
    ASSERT_EQ(a.exitCode(), 0);
    const auto summary = util::json::parse(a.readAllStandardOutput().toStdString());
    ASSERT_TRUE(summary && summary->find("status"));
    ASSERT_TRUE(summary->find("status")->as_string().starts_with("iCloud: up to date (")) << util::json::write(*summary);
  }

  // Machine B: this application, one week of its own, the same record folder.
  collector::testing::write_demo_home(tmp.path() / "b" / "home",
                                      {.weeks = 1, .phones = 1, .end_unix_s = now, .in_use_at_end = true});
  setenv("HOME", (tmp.path() / "b" / "home").c_str(), 1);
  platform::testing::ManualClock clock{platform::Clock::TimePoint(std::chrono::seconds(now))};
  Machine b(clock, tmp.path() / "b" / "data");
  b.settings->setValue(platform::keys::kCloudFolder, QString::fromStdString(records.string()));
  b.app->launch();
  ASSERT_TRUE(panel::testing::spinUntil([&] { return b.app->panelCore().hasViewModel(); }, 60s));
  EXPECT_FALSE(b.bridge->hasSent(R"("HistoryChanged")"));

  QString status;
  QObject::connect(&b.app->cloud(), &cloud::CloudWriter::statusLineChanged, [&](const QString& s) { status = s; });
  clock.advance(10s);  // the first round: restore, then upload
  ASSERT_TRUE(panel::testing::spinUntil([&] { return !b.app->cloud().isRunning() && !status.isEmpty(); }, 120s));
  EXPECT_TRUE(status.startsWith("iCloud: up to date (")) << status.toStdString();
  EXPECT_TRUE(b.bridge->hasSent(R"("HistoryChanged")"));
  collector::store::testing::SqliteProbe db(tmp.path() / "b" / "data" / "history.sqlite");
  EXPECT_GT(std::stoi(db.one("SELECT count(*) FROM interval WHERE source = 1")), 0);  // A's days, restored
}

}  // namespace
}  // namespace dwellbook::app
