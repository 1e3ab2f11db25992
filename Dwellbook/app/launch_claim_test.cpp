// What a start ends with: running, handing over, or refusing, and a message
// box only for an instance that did not end while this one waited for it.
#include "Dwellbook/app/launch_claim.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "Dwellbook/app/testing/fakes.h"
#include "Dwellbook/platform/testing/recording_log.h"
#include "util/testing/temp_dir.h"

namespace dwellbook::app {
namespace {

using namespace std::chrono_literals;
using platform::LogLevel;

struct Launch {
  testing::EventLog events;
  testing::FakeAlerts alerts{events};
  platform::testing::RecordingLogSink sink;
  std::optional<int> run(SingleInstance& instance, bool replace) {
    return claimOrEnd(instance, replace, alerts, platform::Logger(sink, "panel"), 2s);
  }
};

TEST(ClaimOrEnd, RunsHandsOverOrEndsTellingThePersonOnlyOfAnInstanceThatDidNotEnd) {
  util::testing::TempDir tmp;
  const QString socket = QString::fromStdString((tmp.path() / "sock").string());
  const std::string refusal = "launch: another Dwellbook is running over " + tmp.path().string() + "; this one ends";
  {
    Launch first;
    SingleInstance running(tmp.path(), socket);
    EXPECT_EQ(first.run(running, false), std::nullopt);
    EXPECT_TRUE(first.sink.lines().empty());

    Launch again;
    SingleInstance second(tmp.path(), socket);
    EXPECT_EQ(again.run(second, false), 0);
    EXPECT_TRUE(again.sink.lines().empty());
  }
  // Held by an instance nobody can ask (another runtime folder): refused,
  // in the log alone.
  DataFolderLock elsewhere;
  ASSERT_EQ(elsewhere.take(tmp.path()), DataFolderLock::Outcome::kHeld);
  Launch unreachable;
  SingleInstance third(tmp.path(), QString());
  EXPECT_EQ(unreachable.run(third, false), 1);
  EXPECT_EQ(unreachable.sink.messages(LogLevel::kError), std::vector<std::string>{refusal});
  EXPECT_TRUE(unreachable.alerts.shown.empty());

  // A relaunch whose old instance stays: refused, and told.
  Launch relaunch;
  SingleInstance replacing(tmp.path(), QString());
  EXPECT_EQ(relaunch.run(replacing, true), 1);
  EXPECT_EQ(relaunch.sink.messages(LogLevel::kError),
            (std::vector<std::string>{"launch: the Dwellbook (process " + std::to_string(::getpid()) +
                                          ") this one waited for has not ended within 2 s",
                                      refusal}));
  ASSERT_EQ(relaunch.alerts.shown.size(), 1u);
  EXPECT_EQ(relaunch.alerts.shown[0].first, "Dwellbook could not start");
  EXPECT_EQ(relaunch.alerts.shown[0].second.toStdString(),
            "The Dwellbook that was running before (process " + std::to_string(::getpid()) +
                ") has not ended within 2 seconds, and two cannot keep one history. Quit it or end process " +
                std::to_string(::getpid()) + ", then open Dwellbook again.");
}

}  // namespace
}  // namespace dwellbook::app
