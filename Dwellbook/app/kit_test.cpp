// Kit: the collect tick's timing, which reports count as new data, the
// status collect that waits its turn, and the request interface's defaults.
#include "Dwellbook/app/kit.h"

#include <gtest/gtest.h>

#include <future>

#include "Dwellbook/app/testing/fakes.h"
#include "Dwellbook/platform/testing/manual_clock.h"
#include "Panel/testing/qt_support.h"

namespace dwellbook::app {
namespace {

using namespace std::chrono_literals;
using testing::EventLog;
using testing::FakeKitCalls;

// Members are built in declaration order and destroyed in reverse, so `kit` is torn down first and
// its queue joins while `calls` and `clock`, which it holds by reference, still exist.
struct KitRig {
  EventLog events;
  FakeKitCalls calls{events};
  platform::testing::ManualClock clock;
  Kit kit{calls, clock};
  int changes = 0;
  int rounds = 0;
  KitRig() {
    kit.setOnChange([this] {
      events.add("onChange");
      ++changes;
    });
    kit.setOnNewData([this] {
      events.add("onNewData");
      ++rounds;
    });
  }
};

// The "changed" value is spliced in raw, so a case can give it as a boolean, a string or a number;
// "error" is null, so the tick keeps no failure.
std::string report(std::string_view changed) {
  return R"({"access":"ok","changed":)" + std::string(changed) +
         R"(,"devices":1,"error":null,"ms":3,"stored":{"changes":0,"intervals":0}})";
}

// start() posts one tick at once; the clock's timer posts one more per whole minute passed, so 59
// s adds none, 1 s more makes 2, and 120 s more makes 4.
TEST(Kit, FirstTickRunsAtOnceThenEveryMinute) {
  KitRig rig;
  rig.kit.start("/data", "de");
  ASSERT_TRUE(rig.calls.waitForCollects(1));
  EXPECT_EQ(rig.events.events().front(), "kit.init /data de");

  rig.clock.advance(59s);
  panel::testing::drainEvents();
  EXPECT_EQ(rig.calls.collects(), 1);
  rig.clock.advance(1s);
  ASSERT_TRUE(rig.calls.waitForCollects(2));
  rig.clock.advance(120s);
  EXPECT_TRUE(rig.calls.waitForCollects(4));
}

TEST(Kit, OnlyABooleanTrueChangedCountsAsNewData) {
  struct Case {
    std::optional<std::string> report;
    int changes;
  };
  // Only the first case yields new data; a quoted "true", the number 1, a missing field, an array,
  // unparsable text and no text at all each count as none.
  const std::vector<Case> cases{
      {report("true"), 1},
      {report("false"), 0},
      {report(R"("true")"), 0},
      {report("1"), 0},
      {R"({"access":"denied","error":"no access"})", 0},  // no "changed"
      {"[true]", 0},
      {"not json", 0},
      {std::nullopt, 0},  // the kit gave no text
  };
  for (const Case& c : cases) {
    KitRig rig;
    rig.calls.queueReport(c.report);
    rig.kit.start("/data", "us");
    // The queue has one thread, so when collectNow() returns the first tick has already posted its
    // main-thread call, and drainEvents() runs it.
    rig.kit.collectNow();  // queued behind the first tick: that one has handed its news on
    panel::testing::drainEvents();
    EXPECT_EQ(rig.changes, c.changes) << c.report.value_or("(none)");
    // Both callbacks run from the same didChange(), so the refresh count and the round count must
    // match.
    EXPECT_EQ(rig.rounds, c.changes) << c.report.value_or("(none)");
  }
}

TEST(Kit, ATicksFailureIsKeptAndToldOncePerChange) {
  KitRig rig;
  const std::string failed =
      R"({"access":"ok","changed":false,"devices":1,"error":"store: attempt to write a readonly database"})";
  // Four reports for four ticks (start plus three collectNow): none to failure is told, the repeat
  // is not, the null "error" of the third clears it and is told, the fourth changes nothing.
  for (const auto& r : {failed, failed, report("true"), report("false")}) rig.calls.queueReport(r);
  std::vector<std::optional<std::string>> told;
  QObject::connect(&rig.kit, &Kit::tickErrorChanged, [&] { told.push_back(rig.kit.tickError()); });
  rig.kit.start("/data", "us");
  for (int tick = 0; tick < 3; ++tick) {
    rig.kit.collectNow();  // behind the one before: that one has told its news
    panel::testing::drainEvents();
  }
  EXPECT_EQ(told, (std::vector<std::optional<std::string>>{"store: attempt to write a readonly database", std::nullopt}));
  EXPECT_EQ(rig.changes, 1);  // a failure is no new data
}

TEST(Kit, NewDataRefreshesThePanelBeforeAskingForARound) {
  KitRig rig;
  rig.calls.queueReport(report("true"));
  rig.calls.queueReport(report("true"));
  rig.kit.start("/data", "us");
  rig.clock.advance(60s);
  // Two ticks: the one at start and the one at 60 s; each calls onChange before onNewData.
  ASSERT_TRUE(panel::testing::spinUntil([&] { return rig.changes == 2; }));
  EXPECT_EQ(rig.events.matching("on"), (std::vector<std::string>{"onChange", "onNewData", "onChange", "onNewData"}));
}

TEST(Kit, CollectNowWaitsForTheRunningTickThenRunsOneMore) {
  KitRig rig;
  // The fake's collect blocks at its start until release(), keeping the first tick running.
  rig.calls.hold();
  rig.kit.start("/data", "us");
  ASSERT_TRUE(rig.calls.waitForCollects(1));  // the first tick, held at its start

  auto waiting = std::async(std::launch::async, [&] { rig.kit.collectNow(); });
  EXPECT_EQ(waiting.wait_for(100ms), std::future_status::timeout);
  EXPECT_EQ(rig.calls.collects(), 1);  // queued behind the running tick
  rig.calls.release();
  waiting.get();
  EXPECT_EQ(rig.calls.finishedCollects(), 2);
}

TEST(Kit, HandleFillsInWhatTheKitLeftOut) {
  KitRig rig;
  rig.calls.answer([](const std::string& path) {
    if (path == "/api/none") return KitResponse{502, std::nullopt, std::nullopt};
    // Six bytes with an embedded NUL, so the test shows the body passes through whole and not cut
    // at the zero byte.
    return KitResponse{200, "image/png", std::string("\x89PNG\0x", 6)};
  });
  EXPECT_EQ(rig.kit.handle("/api/none"), (dwbkit::Reply{502, "application/octet-stream", ""}));
  EXPECT_EQ(rig.kit.handle("/icon/a"), (dwbkit::Reply{200, "image/png", std::string("\x89PNG\0x", 6)}));
  EXPECT_EQ(rig.events.matching("kit.request"), (std::vector<std::string>{"kit.request /api/none", "kit.request /icon/a"}));
}

}  // namespace
}  // namespace dwellbook::app
