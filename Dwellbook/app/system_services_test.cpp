// The machine's services on this machine: the autostart entry, running the
// sync restart (with the real process runner), and the held-back update.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "Dwellbook/app/sync_restart.h"
#include "Dwellbook/app/testing/fakes.h"
#include "Dwellbook/app/updates.h"
#include "Dwellbook/app/xdg_autostart.h"
#include "Dwellbook/platform/testing/recording_log.h"
#include "util/atomic_file.h"
#include "util/testing/temp_dir.h"

namespace dwellbook::app {
namespace {

using namespace std::chrono_literals;
using platform::LogLevel;
using platform::testing::LogLine;
using platform::testing::RecordingLogSink;

TEST(XdgAutostart, WritesAndRemovesTheEntry) {
  util::testing::TempDir tmp;
  // The program path holds a space, which the Exec line must quote (checked below).
  XdgAutostart item(tmp.path() / "config" / "autostart", "/opt/Dwell book/Dwellbook");
  EXPECT_FALSE(item.isEnabled());
  ASSERT_TRUE(item.setEnabled(true));
  EXPECT_TRUE(item.isEnabled());
  const std::string entry = util::read_file(*item.entryPath()).value();
  EXPECT_NE(entry.find("[Desktop Entry]\nType=Application\n"), std::string::npos);
  EXPECT_NE(entry.find("\nExec=\"/opt/Dwell book/Dwellbook\"\n"), std::string::npos);

  ASSERT_TRUE(item.setEnabled(false));
  EXPECT_FALSE(item.isEnabled());
  // Disabling an entry that no longer exists still reports success.
  EXPECT_TRUE(item.setEnabled(false));  // removing what is gone succeeds
}

TEST(XdgAutostart, AnEntryThatIsOnFollowsTheProgramLaunched) {
  util::testing::TempDir tmp;
  // Both items share one folder and so one entry file; the second item's followProgram rewrites
  // the first item's entry to launch its own program.
  XdgAutostart built(tmp.path(), "/home/me/src/build/Dwellbook");
  ASSERT_TRUE(built.setEnabled(true));
  XdgAutostart installed(tmp.path(), "/usr/local/bin/Dwellbook");
  ASSERT_TRUE(installed.followProgram());
  const std::string entry = util::read_file(*installed.entryPath()).value();
  EXPECT_NE(entry.find("\nExec=\"/usr/local/bin/Dwellbook\"\nIcon=dwellbook\n"), std::string::npos) << entry;
  // Switched off by the user: it stays off.
  ASSERT_TRUE(installed.setEnabled(false));
  // Following the program keeps an entry the user switched off switched off.
  ASSERT_TRUE(built.followProgram());
  EXPECT_FALSE(built.isEnabled());
}

TEST(XdgAutostart, AnEntryTheSessionSkipsIsOff) {
  util::testing::TempDir tmp;
  XdgAutostart item(tmp.path(), "/usr/bin/Dwellbook");
  // The entry exists but carries Hidden=true, which counts as off.
  ASSERT_TRUE(util::write_file_atomically(*item.entryPath(), "[Desktop Entry]\nExec=x\nHidden=true\n"));
  EXPECT_FALSE(item.isEnabled());
  // An item without a folder cannot be enabled and reports off.
  XdgAutostart nowhere(std::nullopt, "/usr/bin/Dwellbook");
  EXPECT_FALSE(nowhere.setEnabled(true));
  EXPECT_FALSE(nowhere.isEnabled());
}

TEST(RestartSync, SecondRunOnlyAfterExit150) {
  // Each case gives the exit statuses the fake returns in order (nullopt: cannot start), the runs
  // it expects, and the log lines it expects.
  struct Case {
    std::deque<std::optional<int>> statuses;
    std::vector<std::string> runs;
    std::vector<LogLine> lines;
  };
  // Only a first exit of 150 leads to a "start" run; exits 0 and 1 stop after one run, and a
  // failed start is logged as a restartSync failure.
  const std::vector<Case> cases{
      {{0}, {"run sync restart"}, {{LogLevel::kDefault, "panel", "restartSync exit 0"}}},
      {{1}, {"run sync restart"}, {{LogLevel::kDefault, "panel", "restartSync exit 1"}}},
      {{150, 0},
       {"run sync restart", "run sync start"},
       {{LogLevel::kDefault, "panel", "restartSync exit 150"}, {LogLevel::kDefault, "panel", "startSync exit 0"}}},
      {{std::nullopt}, {"run sync restart"}, {{LogLevel::kError, "panel", "restartSync failed: cannot start sync"}}},
      {{150, std::nullopt},
       {"run sync restart", "run sync start"},
       {{LogLevel::kDefault, "panel", "restartSync exit 150"},
        {LogLevel::kError, "panel", "restartSync failed: cannot start sync"}}},
  };
  for (const Case& c : cases) {
    testing::EventLog events;
    testing::FakeCommandRunner runner(events);
    runner.statuses = c.statuses;
    RecordingLogSink sink;
    // With argv {"sync"}, the runs appear in the log as "run sync restart" and "run sync start".
    restartSync({{"sync"}, 1s}, runner, platform::Logger(sink, "panel"));
    EXPECT_EQ(events.events(), c.runs);
    EXPECT_EQ(sink.lines(), c.lines);
  }
}

TEST(RestartSync, WithoutACommandOnlyLogs) {
  testing::EventLog events;
  testing::FakeCommandRunner runner(events);
  RecordingLogSink sink;
  // An empty command runs nothing and logs one error naming the settings key.
  restartSync({}, runner, platform::Logger(sink, "panel"));
  EXPECT_TRUE(events.events().empty());
  EXPECT_EQ(sink.messages(LogLevel::kError),
            (std::vector<std::string>{"restartSync failed: no sync restart command is set (sync.restartCommand)"}));
}

TEST(ProcessRunner, ExitStatusesErrorsAndTimeOut) {
  util::testing::TempDir tmp;
  const std::string script = (tmp.path() / "sync.sh").string();
  {
    std::ofstream out(script);
    // The script exits 150 for restart, 0 for start and 3 for anything else; for slow, it sleeps 5
    // s first.
    out << "#!/bin/sh\ncase \"$1\" in restart) exit 150;; start) exit 0;; slow) sleep 5;; esac\nexit 3\n";
  }
  // The script is made executable so that posix_spawnp can run it through its #! line.
  chmod(script.c_str(), 0700);
  ProcessRunner runner;
  EXPECT_EQ(runner.run({QString::fromStdString(script), "restart"}, 5s).value(), 150);
  EXPECT_EQ(runner.run({QString::fromStdString(script), "other"}, 5s).value(), 3);

  const auto started = std::chrono::steady_clock::now();
  // A 200 ms limit shows up in the error as "0.2 s".
  const auto slow = runner.run({QString::fromStdString(script), "slow"}, 200ms);
  ASSERT_FALSE(slow.has_value());
  EXPECT_NE(slow.error().find("still running after 0.2 s; stopped"), std::string::npos) << slow.error();
  // Finishing well under the 5 s sleep shows that the child was killed rather than waited for.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);

  const auto missing = runner.run({QString::fromStdString((tmp.path() / "absent").string())}, 1s);
  ASSERT_FALSE(missing.has_value());
  // The spawn error carries the system's text for a missing file.
  EXPECT_NE(missing.error().find("No such file"), std::string::npos) << missing.error();

  RecordingLogSink sink;
  // The real runner with the script gives 150 for restart and then 0 for start.
  restartSync({{QString::fromStdString(script)}, 5s}, runner, platform::Logger(sink, "panel"));
  EXPECT_EQ(sink.messages(LogLevel::kDefault), (std::vector<std::string>{"restartSync exit 150", "startSync exit 0"}));
}

TEST(Updates, HeldWhileTheWindowIsVisibleAndRunAtClose) {
  testing::EventLog events;
  testing::FakeUpdater updater(events);
  bool visible = true;
  // The visibility check reads the local flag, so changing visible changes how Updates behaves
  // later.
  Updates updates(updater, [&] { return visible; });
  // Building Updates starts the updater once.
  EXPECT_EQ(events.events(), (std::vector<std::string>{"updater.start"}));

  std::vector<int> installed;
  EXPECT_TRUE(updates.holdInstall([&] { installed.push_back(1); }));
  // A second hold replaces the first, so only 2 is installed.
  EXPECT_TRUE(updates.holdInstall([&] { installed.push_back(2); }));  // replaces the first
  EXPECT_TRUE(installed.empty());
  updates.runPendingInstall();
  EXPECT_EQ(installed, (std::vector<int>{2}));
  updates.runPendingInstall();  // consumed
  EXPECT_EQ(installed, (std::vector<int>{2}));

  visible = false;
  // While the window is hidden, the install runs at once and nothing is left pending.
  EXPECT_TRUE(updates.holdInstall([&] { installed.push_back(3); }));
  EXPECT_EQ(installed, (std::vector<int>{2, 3}));
  EXPECT_FALSE(updates.hasPendingInstall());
}

}  // namespace
}  // namespace dwellbook::app
