/*
 * Drives PanelCore end to end through a scripted fake bridge, a recording host and a manual clock.
 * Each test sets what the bridge replies to send, respond and view, dispatches an event or calls a
 * lifecycle method, then checks what was sent, answered, copied, logged or published. Data
 * requests finish on worker threads and are answered from the main thread, so tests that need
 * those answers spin the event loop until they arrive. Timers fire only when the manual clock is
 * advanced. The lane test builds a second core with a tiny lane threshold so that a data answer is
 * read off the main thread.
 */
#include "Panel/core/panel_core.h"

#include <gtest/gtest.h>
#include <fmt/format.h>

#include <QDateTime>
#include <QSignalSpy>
#include <QTimer>
#include <QVariantMap>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cmath>
#include <limits>

#include "Panel/testing/fake_bridge.h"
#include "Panel/testing/manual_clock.h"
#include "Panel/testing/qt_support.h"
#include "Panel/testing/recording_host.h"
#include "Panel/testing/view_fixture.h"
#include "Panel/theme/icon_cache.h"

namespace panel {
namespace {

using namespace std::chrono_literals;
using panel::testing::clipboard;
using panel::testing::data;
using panel::testing::drainEvents;
using panel::testing::effects;
using panel::testing::render;
using panel::testing::system;
using panel::testing::timer;
using panel::testing::viewReply;
using Responded = std::vector<std::pair<std::uint32_t, std::string>>;

// The month's dashboard as the core writes it (keys in field order).
const std::string& dashboardText() {
  // Built once and reused, so every test that fetches the dashboard gets exactly the same text.
  static const std::string text = panel::testing::dashboardViewText();
  return text;
}

// Every test gets a fresh bridge, host, clock and icon cache. The core is declared last, so it is
// destroyed first, while the clock and icon cache it refers to still exist.
struct PanelCoreTest : ::testing::Test {
  std::shared_ptr<panel::testing::FakeBridge> bridge = std::make_shared<panel::testing::FakeBridge>();
  std::shared_ptr<panel::testing::RecordingHost> host = std::make_shared<panel::testing::RecordingHost>();
  panel::testing::ManualClock clock;
  IconStore store;
  IconCache icons{store};
  // Manual clock, test icon cache and four data workers; laneBytes keeps its default, so no answer
  // in these tests reaches that size.
  PanelCore core{bridge, host, PanelCore::Options{&clock, &icons, 4}};

  // Starts the core and lets it reach its first view model.
  void goLive() {
    bridge->viewReply = viewReply(dashboardText());
    bridge->onSend = [](std::string_view) { return effects({render(1)}); };
    core.start();
    // start() only queues the render that Start's reply asks for, so the loop must turn before a
    // view model exists.
    drainEvents();
    ASSERT_TRUE(core.hasViewModel());
    bridge->onSend = nullptr;
    // Clearing sent leaves each test's assertions with only its own traffic.
    bridge->sent.clear();
  }

  // Sends one event whose reply is `reply`.
  void replyWith(const std::string& reply) {
    // Every send during this one dispatch gets this reply; onSend is cleared afterwards so later
    // events are not answered with it.
    bridge->onSend = [reply](std::string_view) { return reply; };
    core.dispatch(QString("Next"));
    bridge->onSend = nullptr;
  }

  // Lets go of any request a test left held in the host before the core is destroyed, since its
  // destructor waits for running data requests.
  ~PanelCoreTest() override { host->release(); }
};

TEST_F(PanelCoreTest, StartSendsTheStartEventOnce) {
  core.start();
  core.start();
  ASSERT_EQ(bridge->sent.size(), 1u);
  // The writer puts keys in sorted order; tz and now_ms come from the manual clock.
  EXPECT_EQ(bridge->sent[0], R"({"Start":{"locale":"en","now_ms":1736938800000,"tz":"Europe/Berlin"}})");
}

TEST_F(PanelCoreTest, RendersCoalesceAndAnUnchangedViewIsNotDecoded) {
  QSignalSpy changes(&core, &PanelCore::vmChanged);
  bridge->viewReply = viewReply(panel::testing::fullViewText());  // keys in the writer's field order
  replyWith(effects({render(1), render(2)}));
  drainEvents();
  // render(1) and render(2) came in one reply, yet the view was fetched once: renders are queued
  // and coalesced until the loop turns.
  EXPECT_EQ(bridge->views, 1);
  EXPECT_EQ(changes.count(), 1);
  ASSERT_TRUE(core.hasViewModel());

  // The same view with its keys sorted: fetched, but neither decoded nor published.
  bridge->viewReply = viewReply(util::json::write(panel::testing::fullView()));
  replyWith(effects({render(3)}));
  drainEvents();
  EXPECT_EQ(bridge->views, 2);
  EXPECT_EQ(changes.count(), 1);

  bridge->viewReply = viewReply(dashboardText());
  replyWith(effects({render(4)}));
  drainEvents();
  EXPECT_EQ(bridge->views, 3);
  EXPECT_EQ(changes.count(), 2);
  // The dashboard has no setup section, so the fuller model was replaced.
  EXPECT_FALSE(core.vm()->setup.has_value());
}

TEST_F(PanelCoreTest, AViewThatDoesNotDecodeKeepsTheOldOneAndIsTriedAgain) {
  panel::testing::PanelLogCapture log;
  goLive();
  const auto live = core.vm();
  util::json::Value broken = panel::testing::dashboardView();
  panel::testing::erase(broken, {"dash", "list", "rows", std::size_t{7}, "icon"}, "letter");
  bridge->viewReply = viewReply(util::json::write(broken));
  // Each render fetches the broken text and tries again to decode it, because a view that fails is
  // not kept as the last one; every failure logs its own line.
  for (std::uint32_t id : {2u, 3u}) {
    replyWith(effects({render(id)}));
    drainEvents();
  }
  EXPECT_EQ(core.vm(), live);
  EXPECT_EQ(log.lines(), QStringList(2, "view model: dash.list.rows[7].icon.letter: missing required key"));
}

TEST_F(PanelCoreTest, ReplyForms) {
  panel::testing::PanelLogCapture log;
  struct Row {
    std::optional<std::string> reply;
    bool rendered;
  };
  // Only the {"ok": [...]} envelope and a bare array of items lead to a render. Error replies, an
  // ok with extra keys, an ok holding a single object, an array with a non-object entry, other
  // JSON and no reply at all lead to none.
  const std::vector<Row> rows{
      {effects({render(1)}), true},
      // GCC 12 warns falsely on "..." + a std::string temporary (-Wrestrict, GCC bug 105651).
      {fmt::format("[{}]", render(1)), true},
      {R"({"err":"x"})", false},
      {R"({"error":"y"})", false},
      {R"({"err":5})", false},
      {R"({"ok":1,"x":2})", false},
      {R"({"ok":{"id":1,"effect":{"Render":null}}})", false},
      {"[1," + render(1) + "]", false},
      {"not json", false},
      {"\"Render\"", false},
      {std::nullopt, false},
  };
  bridge->viewReply = viewReply(dashboardText());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reply.value_or("(none)"));
    const int before = bridge->views;
    bridge->onSend = [&](std::string_view) { return row.reply; };
    core.dispatch(QString("Refresh"));
    drainEvents();
    EXPECT_EQ(bridge->views - before, row.rendered ? 1 : 0);
  }
  // Only the two string messages are logged, under either key; a numeric err and every other bad
  // form fail silently.
  EXPECT_EQ(log.lines(), (QStringList{"core: x", "core: y"}));
}

TEST_F(PanelCoreTest, MalformedItemsAreSkippedAndTheRestCarriedOut) {
  const std::string ok = R"({"text":"t"})";
  replyWith(effects({clipboard(1, ok), R"({"id":-1,"effect":{"Clipboard":{}}})",
                     R"({"id":4294967296,"effect":{"Clipboard":{}}})", R"({"id":"3","effect":{"Clipboard":{}}})",
                     R"({"id":2.5,"effect":{"Clipboard":{}}})", R"({"id":5})", R"({"id":6,"effect":[]})",
                     R"({"id":7,"effect":{"Unknown":{}}})", R"({"id":8,"effect":{"Data":1,"Clipboard":{}}})",
                     clipboard(4294967295u, "{}")}));
  // Negative, too large, string and fractional ids, a missing or non-object effect and an unknown
  // effect name drop their item with no answer. Item 8 carries two effect keys and is still
  // answered the way a clipboard effect is, and the largest 32-bit id is accepted.
  const Responded expected{{1, R"({"error":null,"ok":true})"},
                           {8, R"({"error":null,"ok":true})"},
                           {4294967295u, R"({"error":null,"ok":true})"}};
  EXPECT_EQ(bridge->responded, expected);
  // A clipboard item without a text is answered as a success but copies nothing.
  EXPECT_EQ(host->copies, std::vector<QString>{"t"});
}

TEST_F(PanelCoreTest, SystemAndClipboardEffectsAreAnsweredAtOnce) {
  replyWith(effects({system(1, R"({"kind":"openSettings","pane":"screenTime"})"),
                     system(2, R"({"kind":"openSettings"})"), system(3, R"({"kind":"loginItem"})"),
                     system(4, R"({"kind":"loginItem","on":false})"), system(5, R"({"kind":"relaunch"})"),
                     system(6, R"({"kind":"restartSync"})"), system(7, R"({"kind":"reboot"})"), system(8, "{}"),
                     clipboard(9, R"({"text":"{\"days\":1}"})"), clipboard(10, "{}")}));
  // openSettings without a pane gives an empty pane, and loginItem without "on" means on. Neither
  // reboot nor a payload with no kind reaches the host, yet all eight system items get the same
  // answer.
  const std::vector<SystemRequest> calls{OpenSettings{"screenTime"}, OpenSettings{""}, LoginItem{true},
                                         LoginItem{false},           Relaunch{},         RestartSync{}};
  EXPECT_EQ(host->systemRequests, calls);
  EXPECT_EQ(host->copies, std::vector<QString>{"{\"days\":1}"});
  ASSERT_EQ(bridge->responded.size(), 10u);
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(bridge->responded[i].second, R"({"ok":true})");
  EXPECT_EQ(bridge->responded[9].second, R"({"error":null,"ok":true})");
  // The defaulted equality the list comparison relies on tells payloads apart, not only
  // alternatives.
  EXPECT_NE(OpenSettings{"a"}, OpenSettings{"b"});
  EXPECT_NE(SystemRequest(LoginItem{true}), SystemRequest(LoginItem{false}));
}

TEST_F(PanelCoreTest, AnswersAreCarriedOutDepthFirst) {
  bridge->onRespond = [](std::uint32_t id, std::string_view) {
    return id == 1 ? effects({clipboard(2, "{}")}) : effects({});
  };
  replyWith(effects({clipboard(1, "{}"), clipboard(3, "{}")}));
  std::vector<std::uint32_t> order;
  for (const auto& [id, _] : bridge->responded) order.push_back(id);
  // Item 1's answer returned item 2, which was answered before item 3 of the first reply.
  EXPECT_EQ(order, (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST_F(PanelCoreTest, DataRequestsRunOnTheHostAndAreAnswered) {
  host->answer("/api/events?device=mac&start=a&end=b", {200, R"([{"t":"a","d":60,"id":"x"}])"});
  replyWith(effects({data(5, R"({"kind":"events","device":"mac","start":"a","end":"b"})"), data(6, "{}")}));
  // Data requests run on the worker pool, so nothing is answered while dispatch is still running.
  EXPECT_TRUE(bridge->responded.empty());  // answered from the main thread later
  ASSERT_TRUE(panel::testing::spinUntil([&] { return bridge->responded.size() == 2; }));
  std::map<std::uint32_t, std::string> answers(bridge->responded.begin(), bridge->responded.end());
  // The host's events go under a result of kind "events", next to the clock's now_ms written as a
  // double.
  EXPECT_EQ(answers[5], R"({"now_ms":1736938800000.0,"result":{"events":[{"d":60,"id":"x","t":"a"}],"kind":"events"}})");
  // A request object with no kind is answered with an error result, not dropped.
  EXPECT_EQ(answers[6], R"({"now_ms":1736938800000.0,"result":{"kind":"error","message":"unknown request"}})");
}

// A large events answer (all time on years of history) is read by the core
// off the main thread: meanwhile the main thread turns its event loop and
// takes a click at once, which reaches the core after the answer, in order;
// the render the answer asks for is fetched and decoded off it too.
TEST_F(PanelCoreTest, ALargeEventsAnswerIsReadWhileTheMainThreadGoesOn) {
  // With a 16-byte threshold, the host body below, 27 bytes, is read by the core on the lane's
  // worker.
  PanelCore laned{bridge, host, PanelCore::Options{&clock, &icons, 4, /*laneBytes=*/16}};
  host->answer("/api/events?device=all&start=a&end=b", {200, R"([{"t":"a","d":60,"id":"x"}])"});
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  std::atomic<bool> reading = false;
  // The worker blocks inside respond until the test opens the gate; reading is set first so the
  // main thread can see it got there.
  bridge->onRespond = [&](std::uint32_t, std::string_view) {
    reading = true;
    std::unique_lock lock(mutex);
    opened.wait(lock, [&] { return open; });
    return effects({render(7)});
  };
  bridge->viewReply = viewReply(dashboardText());
  bridge->onSend = [](std::string_view event) {
    return event == R"("Refresh")" ? effects({data(5, R"({"kind":"events","device":"all","start":"a","end":"b"})")})
                                   : effects({});
  };
  laned.dispatch(QString("Refresh"));
  ASSERT_TRUE(panel::testing::spinUntil([&] { return reading.load(); }));

  bool turned = false;
  // A zero-delay timer that fires shows the main thread's loop still turns while the core is busy.
  QTimer::singleShot(0, [&] { turned = true; });
  ASSERT_TRUE(panel::testing::spinUntil([&] { return turned; }));
  laned.dispatch(QString("Next"));  // returns at once, the core still busy
  // Next waits in the lane's queue behind the answer being read.
  EXPECT_EQ(bridge->sent, std::vector<std::string>{R"("Refresh")"});
  bool settled = false;
  laned.settled(60s, [&] { settled = true; });
  drainEvents();
  // settled stays unfinished while the lane is busy or has calls waiting.
  EXPECT_FALSE(settled);
  EXPECT_FALSE(laned.hasViewModel());

  {
    std::lock_guard lock(mutex);
    open = true;
  }
  opened.notify_all();
  ASSERT_TRUE(panel::testing::spinUntil([&] { return settled; }));
  // Next reached the core only after the answer, in the order the calls were made.
  EXPECT_EQ(bridge->sent, (std::vector<std::string>{R"("Refresh")", R"("Next")"}));
  ASSERT_EQ(bridge->responded.size(), 1u);
  EXPECT_EQ(bridge->responded[0],
            std::make_pair(5u, std::string(R"({"now_ms":1736938800000.0,"result":{"events":[{"d":60,"id":"x","t":"a"}],"kind":"events"}})")));
  // The single fetch is render(7), asked for by the answer; Next's empty reply added no answer.
  EXPECT_EQ(bridge->views, 1);
  EXPECT_TRUE(laned.hasViewModel());
}

TEST_F(PanelCoreTest, TimersFireAfterTheirDelay) {
  replyWith(effects({timer(1, "500"), timer(2, ""), timer(3, "-20"), timer(4, "\"soon\""), timer(5, "1e300")}));
  EXPECT_TRUE(bridge->responded.empty());
  clock.advance(0ms);  // the ones without a usable delay fire on the next turn
  std::vector<std::uint32_t> ids;
  for (const auto& [id, _] : bridge->responded) ids.push_back(id);
  // Empty, negative and non-numeric delays fire on the next turn.
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{2, 3, 4}));
  clock.advance(499ms);
  EXPECT_EQ(bridge->responded.size(), 3u);
  clock.advance(1ms);
  ASSERT_EQ(bridge->responded.size(), 4u);
  // now_ms is read at firing, 500 ms past the start time seen in other answers.
  EXPECT_EQ(bridge->responded[3], std::make_pair(1u, std::string(R"({"now_ms":1736938800500.0})")));
  EXPECT_EQ(clock.pending(), 1u);  // the absurd one waits as long as a clock can
}

TEST_F(PanelCoreTest, PausedTimersAreAnsweredOnResumeThenRefresh) {
  goLive();
  core.pause();
  replyWith(effects({timer(1, "100"), timer(2, "50")}));
  clock.advance(200ms);
  EXPECT_TRUE(bridge->responded.empty());
  core.refresh();  // does nothing while paused
  core.historyChanged();  // does
  clock.advance(1000ms);
  core.resume();
  // Both are answered in firing order, 2 (50 ms) before 1 (100 ms), and both carry the clock at
  // resume: 200 + 1000 = 1200 ms past the start.
  const Responded expected{{2, R"({"now_ms":1736938801200.0})"}, {1, R"({"now_ms":1736938801200.0})"}};
  EXPECT_EQ(bridge->responded, expected);
  // "Next" is replyWith's own dispatch; HistoryChanged is not held back by the pause.
  EXPECT_EQ(bridge->sent, (std::vector<std::string>{R"("Next")", R"("HistoryChanged")", R"("Refresh")"}));
  core.resume();  // not paused: nothing, not even a refresh
  EXPECT_EQ(bridge->sent.size(), 3u);
}

TEST_F(PanelCoreTest, ReleaseDropsTheModelUntilTheNextRender) {
  goLive();
  QSignalSpy changes(&core, &PanelCore::vmChanged);
  // A data request still running when the panel is released.
  host->hold();
  replyWith(effects({data(9, R"({"kind":"status"})")}));
  bridge->onRespond = [](std::uint32_t, std::string_view) { return effects({render(10)}); };
  core.release();
  EXPECT_FALSE(core.hasViewModel());
  // Dropping the model counts as one change, so the screens hear of it.
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(bridge->sent.back(), R"("Release")");
  host->release();
  ASSERT_TRUE(panel::testing::spinUntil([&] { return !bridge->responded.empty(); }));
  drainEvents();
  EXPECT_EQ(bridge->responded[0].first, 9u);  // still answered
  EXPECT_EQ(bridge->views, 1);                // but its render does nothing
  core.refresh();
  core.recheck();
  core.historyChanged();
  EXPECT_EQ(bridge->sent.back(), R"("Release")");  // guarded events skipped

  core.resume();
  // Refresh goes out even with no model held, because the core had been released.
  EXPECT_EQ(bridge->sent.back(), R"("Refresh")");
  replyWith(effects({render(11)}));
  drainEvents();
  EXPECT_EQ(bridge->views, 2);
  EXPECT_TRUE(core.hasViewModel());  // the same text decoded anew
  // The new model is a second change after the one release caused.
  EXPECT_EQ(changes.count(), 2);
}

TEST_F(PanelCoreTest, ReleaseWithoutAModelOnlyPauses) {
  core.start();
  bridge->sent.clear();
  replyWith(effects({timer(1, "10")}));
  // With no model, release only pauses: neither Release now nor Refresh on resume.
  core.release();
  clock.advance(10ms);
  core.resume();
  // The timer that fired during the pause is answered by resume().
  EXPECT_EQ(bridge->responded.size(), 1u);
  EXPECT_EQ(bridge->sent, std::vector<std::string>{R"("Next")"});  // no Release, no Refresh
}

TEST_F(PanelCoreTest, FocusBeforeTheFirstRenderFollowsIt) {
  core.setFocused(false);
  core.setFocused(true);
  bridge->viewReply = viewReply(dashboardText());
  bridge->onSend = [](std::string_view event) {
    return event.starts_with(R"({"Start")") ? effects({render(1)}) : effects({});
  };
  core.start();
  // Only Start so far: focus waits for the first view model, which the queued render supplies on
  // the next turn.
  EXPECT_EQ(bridge->sent.size(), 1u);
  drainEvents();
  EXPECT_EQ(bridge->sent, (std::vector<std::string>{bridge->sent[0], R"({"SetFocused":true})"}));
  core.setFocused(true);
  core.setFocused(false);
  EXPECT_EQ(bridge->sent.back(), R"({"SetFocused":false})");
  // A repeat of the value already reported sends nothing; only the change to false goes out, three
  // events in all.
  EXPECT_EQ(bridge->sent.size(), 3u);
}

TEST_F(PanelCoreTest, GuardedEventsNeedAModel) {
  core.historyChanged();
  core.refresh();
  core.metaChanged();
  core.recheck();
  // Before a model, all four guarded calls send nothing.
  EXPECT_TRUE(bridge->sent.empty());
  goLive();
  core.historyChanged();
  core.refresh();
  core.metaChanged();
  core.recheck();
  EXPECT_EQ(bridge->sent, (std::vector<std::string>{R"("HistoryChanged")", R"("Refresh")", R"("MetaChanged")",
                                                    R"({"SetupAction":"recheck"})"}));
}

TEST_F(PanelCoreTest, MetaChangedLetsMissingIconsBeAskedAgain) {
  QObject context;
  int answers = 0;
  auto ask = [&] {
    icons.image(QString("a"), host, &context, [&](std::optional<QImage>) { ++answers; });
    // Each ask waits for its own answer; capturing the target count keeps the condition fixed
    // while answers grows.
    ASSERT_TRUE(panel::testing::spinUntil([&, want = answers + 1] { return answers == want; }));
  };
  ask();
  ask();
  // The second ask for the same key did not reach the host again.
  EXPECT_EQ(host->paths().size(), 1u);
  core.metaChanged();  // no model: no event, but the reset still happens
  ask();
  // After metaChanged the same key is requested from the host once more.
  EXPECT_EQ(host->paths().size(), 2u);
  EXPECT_TRUE(bridge->sent.empty());
}

TEST_F(PanelCoreTest, EventsAreWrittenAsTheCoreReadsThem) {
  struct Row {
    QVariant event;
    const char* text;  // null: dropped
  };
  // Whole doubles are written as integers; NaN, infinity, a date-time and an empty QVariant cannot
  // be written as JSON, so the event is dropped.
  const std::vector<Row> rows{
      {QString("Prev"), R"("Prev")"},
      {QVariantMap{{"BarClicked", 2.0}}, R"({"BarClicked":2})"},
      {QVariantMap{{"BarClicked", 2}}, R"({"BarClicked":2})"},
      {QVariantMap{{"SetAnchor", "2025-01-15"}}, R"({"SetAnchor":"2025-01-15"})"},
      {QVariantMap{{"SetCategory", QVariantMap{{"key", "a"}, {"category", QVariant::fromValue(nullptr)}}}},
       R"({"SetCategory":{"category":null,"key":"a"}})"},
      {QVariantMap{{"SetupAction", QVariantMap{{"loginItem", true}}}}, R"({"SetupAction":{"loginItem":true}})"},
      {QVariantMap{{"X", QVariantList{0.5, QStringList{"a"}, QVariantMap{}}}}, R"({"X":[0.5,["a"],{}]})"},
      {QVariantMap{{"X", std::numeric_limits<double>::quiet_NaN()}}, nullptr},
      {QVariantMap{{"X", std::numeric_limits<double>::infinity()}}, nullptr},
      {QVariantMap{{"X", QDateTime()}}, nullptr},
      {QVariant(), nullptr},
  };
  for (const Row& row : rows) {
    bridge->sent.clear();
    core.dispatch(row.event);
    if (row.text) {
      EXPECT_EQ(bridge->sent, std::vector<std::string>{row.text});
    } else {
      // The message reads sent[0] only when the expectation fails, which is exactly when sent has
      // an entry.
      EXPECT_TRUE(bridge->sent.empty()) << bridge->sent[0];
    }
  }
}

TEST_F(PanelCoreTest, ASetupButtonsActionGoesBackUnchanged) {
  const auto vm = model::decodeViewModel(panel::testing::fullView());
  ASSERT_TRUE(vm);
  // Actions taken from a decoded model go back to the core exactly as the core wrote them.
  core.dispatch(QVariantMap{{"SetupAction", vm->setup->steps[0].buttons[0].action.any()}});
  core.dispatch(QVariantMap{{"SetupAction", vm->bannerAction->action.any()}});
  EXPECT_EQ(bridge->sent, (std::vector<std::string>{R"({"SetupAction":{"open":"fullDiskAccess"}})",
                                                    R"({"SetupAction":"restartSync"})"}));
}

// The settle wait.
TEST_F(PanelCoreTest, SettledWithoutALimitReturnsAtOnce) {
  bool done = false;
  host->hold();
  replyWith(effects({data(1, R"({"kind":"status"})")}));
  // A zero or negative limit calls done at once, even while a data request is held.
  core.settled(0ms, [&] { done = true; });
  EXPECT_TRUE(done);
  done = false;
  core.settled(-5s, [&] { done = true; });
  EXPECT_TRUE(done);
}

TEST_F(PanelCoreTest, SettledWhenQuietReturnsAfterOneTurn) {
  bool done = false;
  core.settled(5s, [&] { done = true; });
  // Even when quiet, done runs from the event loop, not inside settled().
  EXPECT_FALSE(done);
  drainEvents();
  EXPECT_TRUE(done);
}

TEST_F(PanelCoreTest, SettledWaitsForTheLastAnswerAndTheRenderItCauses) {
  host->hold();
  bridge->viewReply = viewReply(dashboardText());
  bridge->onRespond = [](std::uint32_t id, std::string_view) { return id == 3 ? effects({render(4)}) : effects({}); };
  replyWith(effects({data(1, R"({"kind":"status"})"), data(2, R"({"kind":"progress"})"), data(3, R"({"kind":"setup"})")}));
  int viewsWhenDone = -1;
  std::size_t answersWhenDone = 0;
  core.settled(10s, [&] {
    viewsWhenDone = bridge->views;
    answersWhenDone = bridge->responded.size();
  });
  drainEvents();
  // Three requests are still held, so done has not run.
  EXPECT_EQ(viewsWhenDone, -1);
  host->release();
  ASSERT_TRUE(panel::testing::spinUntil([&] { return viewsWhenDone >= 0; }));
  EXPECT_EQ(answersWhenDone, 3u);
  // done ran only after the render caused by answer 3 had fetched the view: the queued render
  // counts, not just the answers.
  EXPECT_EQ(viewsWhenDone, 1);
  EXPECT_TRUE(core.hasViewModel());
}

TEST_F(PanelCoreTest, SettledGivesUpAtItsLimit) {
  host->hold();
  replyWith(effects({data(1, R"({"kind":"status"})")}));
  bool shortDone = false, longDone = false;
  core.settled(5s, [&] { longDone = true; });
  core.settled(2500ms, [&] { shortDone = true; });
  drainEvents();
  clock.advance(2499ms);
  drainEvents();
  EXPECT_FALSE(shortDone);
  clock.advance(1ms);
  drainEvents();
  EXPECT_TRUE(shortDone);
  EXPECT_FALSE(longDone);  // woken by the other call's wake-up, it waits on
  clock.advance(2499ms);
  drainEvents();
  EXPECT_FALSE(longDone);
  // The long limit ends 5 s after the calls: 2499 + 1 + 2499 + 1 ms.
  clock.advance(1ms);
  drainEvents();
  EXPECT_TRUE(longDone);

  // Two calls waiting at once both return when quiet comes.
  bool first = false, second = false;
  core.settled(60s, [&] { first = true; });
  core.settled(60s, [&] { second = true; });
  drainEvents();
  // Request 1 is still held; letting it finish brings quiet to both waiters.
  host->release();
  ASSERT_TRUE(panel::testing::spinUntil([&] { return first && second; }));
}

TEST_F(PanelCoreTest, SettledKeepsItsLimitWhenTwoDeadlinesPassInOneTurn) {
  host->hold();
  replyWith(effects({data(1, R"({"kind":"status"})")}));
  bool shortDone = false, longDone = false;
  core.settled(5s, [&] { longDone = true; });
  core.settled(2500ms, [&] { shortDone = true; });
  drainEvents();
  // Both wake-ups run in this one step: the short one's takes the long
  // waiter out of the list to look at it again (one turn later), and the
  // long one's then finds the list empty.
  clock.advance(6s);
  drainEvents();
  EXPECT_TRUE(shortDone);
  EXPECT_TRUE(longDone);
}

TEST(PanelCoreSystemClock, SettledLimitIsReal) {
  auto bridge = std::make_shared<panel::testing::FakeBridge>();
  auto host = std::make_shared<panel::testing::RecordingHost>();
  IconStore store;
  IconCache icons{store};
  // No clock given, so the system clock is used; two data workers.
  PanelCore core{bridge, host, PanelCore::Options{nullptr, &icons, 2}};
  host->hold();
  bridge->onSend = [](std::string_view) { return effects({data(1, R"({"kind":"status"})")}); };
  core.dispatch(QString("Refresh"));
  const auto start = systemClock().sinceBoot();
  bool done = false;
  core.settled(60ms, [&] { done = true; });
  ASSERT_TRUE(panel::testing::spinUntil([&] { return done; }));
  // The wait lasted at least its limit by the system clock.
  EXPECT_GE(systemClock().sinceBoot() - start, 60ms);
  // Without the fixture's release, the core's destructor would wait on a request the host never
  // finishes.
  host->release();
  ASSERT_TRUE(panel::testing::spinUntil([&] { return bridge->responded.size() == 1; }));
}

}  // namespace
}  // namespace panel
