// Quitting: the kit starts no tick once stopped, and a quit that outlasts
// its bound ends the process all the same.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "Dwellbook/app/kit.h"
#include "Dwellbook/app/quit_signals.h"
#include "Dwellbook/app/testing/fakes.h"
#include "Dwellbook/platform/testing/manual_clock.h"

namespace dwellbook::app {
namespace {

using namespace std::chrono_literals;

// A tick under way (held, as one waiting on a held history is), one queued
// behind it by a status request: stopping drops the queued one and any
// asked for later, and the waits for them return; the one under way ends.
TEST(Quit, AStoppedKitStartsNoTick) {
  testing::EventLog events;
  testing::FakeKitCalls calls(events);
  platform::testing::ManualClock clock;
  auto kit = std::make_unique<Kit>(calls, clock);
  calls.hold();
  kit->start("/data", "us");
  ASSERT_TRUE(calls.waitForCollects(1));
  auto queued = std::async(std::launch::async, [&] { kit->collectNow(); });
  EXPECT_EQ(queued.wait_for(100ms), std::future_status::timeout);

  kit->stop();
  EXPECT_EQ(queued.wait_for(10s), std::future_status::ready);
  kit->collectNow();
  clock.advance(Kit::kCollectInterval * 3);
  calls.release();
  kit.reset();  // waits for the tick under way
  EXPECT_EQ(calls.collects(), 1);
  EXPECT_EQ(calls.finishedCollects(), 1);
}

TEST(QuitDeathTest, AQuitPastItsBoundEndsTheProcessWithItsStatus) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        endProcessAfter(200ms, 3);
        std::this_thread::sleep_for(60s);  // a join that does not return
      },
      ::testing::ExitedWithCode(3), "quit: still taking down after 200 ms");
}

}  // namespace
}  // namespace dwellbook::app
