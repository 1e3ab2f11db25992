// The program itself, started as a person starts it (offscreen here): the
// first launch registers the login item and listens for a second launch,
// which asks it to show its window and ends; SIGTERM quits it cleanly. A
// relaunch outlasts an old instance whose quit waits on a history another
// program holds, and gives up, saying so, on one that never ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <optional>

#include "Dwellbook/app/launch_claim.h"
#include "Dwellbook/app/quit_signals.h"
#include "Dwellbook/app/single_instance.h"
#include "Dwellbook/app/testing/fakes.h"
#include "Dwellbook/platform/testing/recording_log.h"
#include "collector/testing/demo_home.h"
#include "collector/testing/sqlite_probe.h"
#include "util/atomic_file.h"
#include "util/testing/temp_dir.h"

namespace dwellbook::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    QThread::msleep(50);
  }
  return true;
}

// The instance's socket in `runtime`, if one is there.
std::optional<fs::path> instanceSocket(const fs::path& runtime) {
  std::error_code ec;  // not made yet: none
  for (const auto& entry : fs::directory_iterator(runtime, ec)) {
    if (entry.path().filename().string().starts_with("dwellbook-")) return entry.path();
  }
  return std::nullopt;
}

// Whether an instance listens on the socket in `runtime` (a connection the
// instance sees as one that closed without asking anything).
bool instanceListens(const fs::path& runtime) {
  const std::optional<fs::path> path = instanceSocket(runtime);
  if (!path) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path->string().size() >= sizeof(address.sun_path)) return false;
  std::copy_n(path->c_str(), path->string().size(), address.sun_path);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool listens = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return listens;
}

// A person's session in `tmp`: home, data folder, settings and (when given)
// runtime folder inside it, offscreen, with lookups kept local.
QProcessEnvironment environment(const fs::path& tmp, const std::optional<fs::path>& runtime) {
  fs::create_directories(tmp / "home");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", QString::fromStdString((tmp / "home").string()));
  env.insert("DWB_DATA_DIR", QString::fromStdString((tmp / "data").string()));
  env.insert("XDG_CONFIG_HOME", QString::fromStdString((tmp / "config").string()));
  if (runtime) env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime->string()));
  else env.remove("XDG_RUNTIME_DIR");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("QT_QUICK_BACKEND", "software");
  for (const char* proxy : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) env.insert(proxy, "http://127.0.0.1:9");
  return env;
}

// A runtime folder `name` in `tmp`, the user's alone.
fs::path privateFolder(const fs::path& tmp, const char* name) {
  fs::create_directories(tmp / name);
  fs::permissions(tmp / name, fs::perms::owner_all, fs::perm_options::replace);
  return tmp / name;
}

// Starts the program in `process` and waits until it listens in `runtime`.
bool startListening(QProcess& process, const QProcessEnvironment& env, const fs::path& runtime,
                    const QStringList& args = {}) {
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(DWB_APP_PROGRAM, args);
  return process.waitForStarted() && waitFor([&] { return instanceListens(runtime); }, 60s);
}

TEST(Program, SecondLaunchHandsOverAndSigtermQuits) {
  util::testing::TempDir tmp;
  const fs::path runtime = privateFolder(tmp.path(), "run");
  const QProcessEnvironment env = environment(tmp.path(), runtime);

  // Listening once its socket is there; the history once the first tick ran.
  QProcess first;
  ASSERT_TRUE(startListening(first, env, runtime));
  EXPECT_TRUE(waitFor([&] { return fs::exists(tmp.path() / "data" / "history.sqlite"); }, 60s));

  QProcess second;
  second.setProcessEnvironment(env);
  second.setProcessChannelMode(QProcess::ForwardedChannels);
  second.start(DWB_APP_PROGRAM, {});
  ASSERT_TRUE(second.waitForFinished(30000)) << "the second launch kept running";
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(first.state(), QProcess::Running);

  // The first launch made it a login item, once.
  const auto entry = util::read_file(tmp.path() / "config" / "autostart" / "dwellbook.desktop");
  ASSERT_TRUE(entry.has_value());
  EXPECT_NE(entry->find("Exec=\"" + fs::canonical(DWB_APP_PROGRAM).string() + "\""), std::string::npos) << *entry;
  // Qt writes the settings file on its own schedule, which a loaded machine
  // puts off.
  std::optional<std::string> settings;
  EXPECT_TRUE(waitFor(
      [&] {
        auto text = util::read_file(tmp.path() / "config" / "Dwellbook" / "Dwellbook.conf");
        settings = text ? std::optional<std::string>(*text) : std::nullopt;
        return settings && settings->find("didApplyLoginDefault=true") != std::string::npos;
      },
      30s))
      << settings.value_or("(no settings file)");

  // A relaunch: the new instance waits for the old one to go, then takes over.
  QProcess replacing;
  replacing.setProcessEnvironment(env);
  replacing.setProcessChannelMode(QProcess::ForwardedChannels);
  replacing.start(DWB_APP_PROGRAM, {"--replace"});
  ASSERT_TRUE(replacing.waitForStarted());
  EXPECT_FALSE(replacing.waitForFinished(500));

  kill(static_cast<pid_t>(first.processId()), SIGTERM);
  ASSERT_TRUE(first.waitForFinished(60000));
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first.exitCode(), 0);

  // Once it listens, a further launch hands over to it. (Launching before
  // then would let that launch claim the socket itself and race the
  // relaunched instance for it.)
  ASSERT_TRUE(waitFor([&] { return instanceListens(runtime); }, 60s));
  QProcess again;
  again.setProcessEnvironment(env);
  again.setProcessChannelMode(QProcess::ForwardedChannels);
  again.start(DWB_APP_PROGRAM, {});
  ASSERT_TRUE(again.waitForFinished(60000)) << "the launch after the relaunch kept running";
  EXPECT_EQ(again.exitCode(), 0);
  EXPECT_EQ(replacing.state(), QProcess::Running);
  kill(static_cast<pid_t>(replacing.processId()), SIGTERM);
  ASSERT_TRUE(replacing.waitForFinished(60000));
  EXPECT_EQ(replacing.exitCode(), 0);
}


// Runs the program with `args` to its end; its exit code, or -1 when it
// crashed or kept running.
int runToEnd(const QProcessEnvironment& env, const QStringList& args, QByteArray* errors = nullptr) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(DWB_APP_PROGRAM, args);
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return -1;
  }
  if (errors) *errors = process.readAllStandardError();
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TEST(Program, NoSecondInstanceOverOneDataFolderInAnyPath) {
  util::testing::TempDir tmp;
  const fs::path runtime = privateFolder(tmp.path(), "run");
  const QProcessEnvironment env = environment(tmp.path(), runtime);
  QProcess first;
  ASSERT_TRUE(startListening(first, env, runtime));
  const std::optional<fs::path> socket = instanceSocket(runtime);

  // A launch that cannot find the socket (another runtime folder): it ends.
  QByteArray errors;
  EXPECT_EQ(runToEnd(environment(tmp.path(), privateFolder(tmp.path(), "run2")), {}, &errors), 1);
  EXPECT_NE(errors.indexOf("another Dwellbook is running over"), -1) << errors.toStdString();

  // The first runs on, still the one that answers.
  EXPECT_EQ(first.state(), QProcess::Running);
  EXPECT_EQ(instanceSocket(runtime), socket);
  EXPECT_TRUE(instanceListens(runtime));
  EXPECT_EQ(runToEnd(env, {}), 0);
  kill(static_cast<pid_t>(first.processId()), SIGTERM);
  ASSERT_TRUE(first.waitForFinished(60000));
  EXPECT_EQ(first.exitCode(), 0);
}

// Whether process `pid` has `file` open.
bool hasOpen(pid_t pid, const fs::path& file) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    if (fs::read_symlink(entry.path(), ec) == file) return true;
  }
  return false;
}

// Whether a thread of process `pid` sleeps (nanosleep): with a held history
// that is a write waiting for its lock between tries (KitState::write_store)
// or SQLite's own wait on it; nothing else of the program sleeps so before a
// quit.
bool hasASleepingThread(pid_t pid) {
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "syscall");
    long number = -1;
    if (!(in >> number)) continue;  // "running", or the thread has gone
    if (number == SYS_clock_nanosleep) return true;
#ifdef SYS_nanosleep
    if (number == SYS_nanosleep) return true;
#endif
  }
  return false;
}

// What the relaunch does, in the test's process (its message box through
// the alerts seam), against the real program: the old instance stopped for
// good, still holding the folder.
TEST(Program, ARelaunchGivesUpOnAnOldInstanceThatNeverEndsAndSaysSo) {
  util::testing::TempDir tmp;
  const fs::path runtime = privateFolder(tmp.path(), "run");
  QProcess old;
  ASSERT_TRUE(startListening(old, environment(tmp.path(), runtime), runtime));
  const auto pid = static_cast<pid_t>(old.processId());
  kill(pid, SIGSTOP);

  testing::EventLog events;
  testing::FakeAlerts alerts(events);
  platform::testing::RecordingLogSink sink;
  SingleInstance relaunch(tmp.path() / "data", QString());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(claimOrEnd(relaunch, true, alerts, platform::Logger(sink, "panel"), 3s), 1);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 3s);
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_EQ(alerts.shown[0].first, "Dwellbook could not start");
  const std::string detail = alerts.shown[0].second.toStdString();
  EXPECT_NE(detail.find("(process " + std::to_string(pid) + ") has not ended within 3 seconds"), std::string::npos)
      << detail;
  EXPECT_EQ(sink.messages(platform::LogLevel::kError).back(),
            "launch: another Dwellbook is running over " + (tmp.path() / "data").string() + "; this one ends");

  kill(pid, SIGCONT);
  kill(pid, SIGTERM);
  ASSERT_TRUE(old.waitForFinished(60000));
  EXPECT_EQ(old.exitCode(), 0);
}

// The old instance's ticks wait on a history another program holds (for the
// whole test): a quit while one waits is bounded, and the relaunch waits for
// it and runs.
TEST(Program, ARelaunchOutlastsAnOldInstanceWaitingOnAHeldHistory) {
  util::testing::TempDir tmp;
  collector::testing::write_demo_home(tmp.path() / "home",
                                      {.weeks = 1, .phones = 1, .end_unix_s = static_cast<std::int64_t>(std::time(nullptr)),
                                       .in_use_at_end = true});
  const fs::path runtime = privateFolder(tmp.path(), "run");
  const QProcessEnvironment env = environment(tmp.path(), runtime);
  const fs::path data = tmp.path() / "data";
  {  // the history, collected once
    QProcess first;
    ASSERT_TRUE(startListening(first, env, runtime));
    ASSERT_TRUE(waitFor([&] { return fs::exists(data / "history.sqlite"); }, 60s));
    kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(60000));
  }
  collector::store::testing::SqliteProbe other(data / "history.sqlite");
  other.exec("BEGIN EXCLUSIVE");

  QProcess old;
  ASSERT_TRUE(startListening(old, env, runtime));
  // Launched: its first tick has the history open and waits on it (a thread
  // sleeps between its tries), as the panel's requests soon do behind it. A
  // wait lasts KitState::kWriteWait, and ticks come again each minute: the
  // sign is looked for often, and for longer than a minute.
  const auto oldPid = static_cast<pid_t>(old.processId());
  ASSERT_TRUE(waitFor([&] { return hasOpen(oldPid, data / "history.sqlite"); }, 60s));
  const auto waits = [&] {
    const auto until = std::chrono::steady_clock::now() + 90s;
    while (!hasASleepingThread(oldPid)) {
      if (std::chrono::steady_clock::now() > until) return false;
      QThread::usleep(2000);
    }
    return true;
  };
  ASSERT_TRUE(waits()) << "no tick was seen waiting on the held history";
  const auto quitting = std::chrono::steady_clock::now();
  kill(oldPid, SIGTERM);
  QProcess replacing;
  replacing.setProcessEnvironment(env);
  replacing.setProcessChannelMode(QProcess::ForwardedChannels);
  replacing.start(DWB_APP_PROGRAM, {"--replace"});
  ASSERT_TRUE(replacing.waitForStarted());
  ASSERT_TRUE(old.waitForFinished(60000));
  EXPECT_EQ(old.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(old.exitCode(), 0);
  // Bounded: it used to last for as long as the history stayed held. The
  // taking down ends by kQuitBound at the latest; the rest is room for a
  // loaded machine.
  EXPECT_LT(std::chrono::steady_clock::now() - quitting, kQuitBound + 10s);

  ASSERT_TRUE(waitFor([&] { return instanceListens(runtime); }, 60s));
  EXPECT_EQ(replacing.state(), QProcess::Running);
  EXPECT_EQ(DataFolderLock::holder(data),
            (DataFolderLock::Holder{.pid = static_cast<pid_t>(replacing.processId()), .ending = false}));
  EXPECT_EQ(runToEnd(env, {}), 0);  // a further launch hands over to it

  kill(static_cast<pid_t>(replacing.processId()), SIGTERM);
  ASSERT_TRUE(replacing.waitForFinished(60000));
  EXPECT_EQ(replacing.exitCode(), 0);
  other.exec("ROLLBACK");
}

TEST(Program, AnEmptyDataFolderIsRefusedWithAMessage) {
  util::testing::TempDir tmp;
  QProcessEnvironment env = environment(tmp.path(), tmp.path());
  env.insert("DWB_DATA_DIR", "");
  QByteArray errors;
  EXPECT_EQ(runToEnd(env, {}, &errors), 2);
  EXPECT_NE(errors.indexOf("DWB_DATA_DIR is set but empty"), -1) << errors.toStdString();
}

TEST(Program, WithoutARuntimeFolderTheSocketIsInAFolderOfTheUsersAlone) {
  util::testing::TempDir tmp;
  QProcessEnvironment env = environment(tmp.path(), std::nullopt);
  env.insert("TMPDIR", QString::fromStdString(tmp.path().string()));
  const fs::path own = tmp.path() / ("dwellbook-" + std::to_string(::getuid()));
  QProcess first;
  ASSERT_TRUE(startListening(first, env, own));
  struct stat st {};
  ASSERT_EQ(::lstat(own.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  EXPECT_EQ(runToEnd(env, {}), 0);  // handed over through it
  kill(static_cast<pid_t>(first.processId()), SIGTERM);
  ASSERT_TRUE(first.waitForFinished(60000));
}

}  // namespace
}  // namespace dwellbook::app
