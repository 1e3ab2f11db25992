/*
 * Tests both Clock implementations against the contract in clock.h: SystemClock on real Qt timers,
 * and the test ManualClock, whose time the tests move with `advance`. The SystemClock tests run
 * the event loop through QTest waits, so each expectation is bounded by a timeout rather than an
 * exact time. The ManualClock tests can check exact due times, firing order, and which handles
 * stay active afterwards.
 */
#include "Dwellbook/platform/clock.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTest>
#include <vector>

#include "Dwellbook/platform/testing/manual_clock.h"

namespace dwellbook::platform {
namespace {

using namespace std::chrono_literals;
using testing::ManualClock;

TEST(SystemClockTest, OneShotFiresOnceAndMayDropItsOwnHandle) {
  SystemClock clock;
  QObject context;
  int calls = 0;
  std::unique_ptr<Timer> timer;
  // The call resets the very handle that scheduled it. QtTimer queues the call after its timeout
  // signal returns, so the QTimer is not destroyed while its own signal is running.
  timer = clock.after(5ms, &context, [&] {
    ++calls;
    timer.reset();  // the cloud writer clears its pending round from inside the call
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 5000));
  // The extra 30 ms of event loop would let a second call show up if the one-shot fired again.
  QTest::qWait(30);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(timer, nullptr);
}

TEST(SystemClockTest, CancelledOrContextlessTimersNeverFire) {
  SystemClock clock;
  QObject context;
  int calls = 0;
  auto cancelled = clock.after(1ms, &context, [&] { ++calls; });
  cancelled->cancel();
  EXPECT_FALSE(cancelled->isActive());
  { auto dropped = clock.after(1ms, &context, [&] { ++calls; }); }
  auto orphan = std::make_unique<QObject>();
  // Deleting the context ends the timeout connection whose receiver it is, so `fn` is never
  // reached.
  auto orphaned = clock.after(1ms, orphan.get(), [&] { ++calls; });
  orphan.reset();
  QTest::qWait(40);
  EXPECT_EQ(calls, 0);
}

TEST(SystemClockTest, RepeatingTimerKeepsFiringUntilCancelled) {
  SystemClock clock;
  QObject context;
  int calls = 0;
  auto timer = clock.every(2ms, &context, [&] { ++calls; });
  // Three calls at a 2 ms interval show that the timer repeats; 5000 ms is only an upper bound.
  EXPECT_TRUE(QTest::qWaitFor([&] { return calls >= 3; }, 5000));
  timer->cancel();
  // Any call still queued at cancel sees `active` false and returns, so the count must stay at
  // `seen`.
  const int seen = calls;
  QTest::qWait(30);
  EXPECT_EQ(calls, seen);
}

TEST(ManualClockTest, FiresDueTimersInOrderAtTheirDueTimes) {
  ManualClock clock;
  QObject context;
  const auto start = clock.now();
  std::vector<std::pair<int, Clock::TimePoint>> fired;
  auto late = clock.after(300s, &context, [&] { fired.emplace_back(300, clock.now()); });
  auto early = clock.after(10s, &context, [&] { fired.emplace_back(10, clock.now()); });
  auto hourly = clock.every(3600s, &context, [&] { fired.emplace_back(3600, clock.now()); });
  // The earliest of the three due times (300 s, 10 s, 3600 s) is 10 s.
  EXPECT_EQ(clock.nextDue(), std::chrono::milliseconds(10s));

  // 9999 ms is 1 ms short of the earliest due time, so nothing fires yet.
  clock.advance(9999ms);
  EXPECT_TRUE(fired.empty());
  // The clock reaches 7209.999 s. That covers 10 s, 300 s, and the hourly timer at 3600 s and 7200
  // s, but not at 10800 s. Each call reads `now()` as its own due time, not the end of the
  // advance.
  clock.advance(7200s);
  ASSERT_EQ(fired.size(), 4u);
  EXPECT_EQ(fired[0], std::make_pair(10, start + 10s));
  EXPECT_EQ(fired[1], std::make_pair(300, start + 300s));
  EXPECT_EQ(fired[2], std::make_pair(3600, start + 3600s));
  EXPECT_EQ(fired[3], std::make_pair(3600, start + 7200s));
  EXPECT_EQ(clock.now(), start + 9999ms + 7200s);
  EXPECT_FALSE(early->isActive());
  EXPECT_TRUE(hourly->isActive());
  // The two one-shots are spent, so only the hourly timer is left.
  EXPECT_EQ(clock.pendingTimers(), 1u);
}

TEST(ManualClockTest, TimersSetUpWhileFiringFireInTheSameAdvanceWhenDue) {
  ManualClock clock;
  QObject context;
  std::vector<int> fired;
  std::unique_ptr<Timer> second;
  auto first = clock.after(10s, &context, [&] {
    fired.push_back(1);
    // This timer is set up at 10 s, so it is due at 15 s.
    second = clock.after(5s, &context, [&] { fired.push_back(2); });
  });
  // At 14 s the second timer is still 1 s short.
  clock.advance(14s);
  EXPECT_EQ(fired, std::vector<int>{1});
  clock.advance(1s);
  EXPECT_EQ(fired, (std::vector<int>{1, 2}));
}

TEST(ManualClockTest, CancelDropAndGoneContextStopTimers) {
  ManualClock clock;
  int calls = 0;
  // With no context at all, only cancel or dropping the handle can stop these timers.
  auto cancelled = clock.after(1s, nullptr, [&] { ++calls; });
  cancelled->cancel();
  { auto dropped = clock.after(1s, nullptr, [&] { ++calls; }); }
  auto context = std::make_unique<QObject>();
  auto orphaned = clock.every(1s, context.get(), [&] { ++calls; });
  // The context is gone before the first interval, so the repeating timer stays silent through ten
  // intervals.
  context.reset();
  clock.advance(10s);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace dwellbook::platform
