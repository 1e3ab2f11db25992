/*
 * Runs the configured sync restart command and logs how it ended. ProcessRunner starts a program
 * with an empty signal mask and polls it until it exits; when the time-out passes first, it kills
 * the program. syncRestartCommand reads the arguments and time-out from the settings. restartSync
 * runs them with "restart" and, only on exit 150, again with "start". SyncRestarter keeps a copy
 * of the command that settings changes refresh under a mutex, so run() on any thread works from a
 * snapshot.
 */
#include "Dwellbook/app/sync_restart.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Dwellbook/platform/settings.h"
#include "Dwellbook/platform/settings_keys.h"

// The child gets this process's environment through this.
extern char** environ;

namespace dwellbook::app {

namespace keys = platform::keys;

std::expected<int, std::string> ProcessRunner::run(const QStringList& argv, std::chrono::milliseconds timeout) {
  if (argv.isEmpty()) return std::unexpected(std::string("no program given"));
  // args owns the strings and pointers points into them, so args must live until the spawn; the
  // trailing nullptr ends the argument list as posix_spawnp requires.
  std::vector<std::string> args;
  for (const QString& a : argv) args.push_back(a.toStdString());
  std::vector<char*> pointers;
  for (std::string& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);

  // The child starts with no signal blocked, whatever this process blocks
  // (the application takes its quit signals through a descriptor).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  // posix_spawnp returns the error number itself rather than setting errno, which is why strerror
  // takes spawned.
  const int spawned = posix_spawnp(&pid, pointers[0], nullptr, &attributes, pointers.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return std::unexpected(args[0] + ": " + std::strerror(spawned));

  // Polled rather than waited for with a signal, so that no handler of the
  // process is touched; a restart takes a few hundred milliseconds.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  for (;;) {
    // With WNOHANG, waitpid returns 0 while the child still runs.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    // An interrupted wait is retried; any other wait error ends the run as a failure.
    if (done < 0 && errno != EINTR) return std::unexpected(args[0] + ": " + std::strerror(errno));
    if (std::chrono::steady_clock::now() >= deadline) {
      // The killed child is reaped with a blocking wait, retried on EINTR, so it leaves no zombie.
      kill(pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      // The time-out prints with {:g}: 200 ms gives "0.2 s" and 10000 ms gives "10 s".
      return std::unexpected(fmt::format("{}: still running after {:g} s; stopped", args[0], timeout.count() / 1000.0));
    }
    // Because of the 10 ms poll, a run may return up to about 10 ms after the child exits.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Only a normal exit yields a status; a child ended by a signal is reported as an error.
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return std::unexpected(args[0] + ": ended by signal " + std::to_string(WTERMSIG(status)));
}

SyncRestartCommand syncRestartCommand(const platform::Settings& settings) {
  SyncRestartCommand command;
  const QVariant value = settings.value(keys::kSyncRestartCommand);
  // A list setting is taken whole, so one argument may hold spaces; text is split at white space,
  // so "sync --quiet" becomes two arguments.
  if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList) {
    command.argv = value.toStringList();
  } else if (auto text = settings.text(keys::kSyncRestartCommand)) {
    command.argv = text->split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  }
  // Drops empty entries that a list setting may hold.
  command.argv.removeAll(QString());
  // A value of 0 or less, 86400 or more, or no value keeps the 10 s default; 2.5 becomes 2500 ms.
  if (auto seconds = settings.number(keys::kSyncRestartTimeout); seconds && *seconds > 0 && *seconds < 86400) {
    command.timeout = std::chrono::milliseconds(static_cast<long long>(*seconds * 1000));
  }
  return command;
}

void restartSync(const SyncRestartCommand& command, CommandRunner& runner, const platform::Logger& log) {
  if (command.argv.isEmpty()) {
    log.error("restartSync failed: no sync restart command is set (" + std::string(keys::kSyncRestartCommand) + ")");
    return;
  }
  // The verb is added to a copy, so command.argv is left as configured.
  const auto first = runner.run(command.argv + QStringList{QStringLiteral("restart")}, command.timeout);
  if (!first) {
    log.error("restartSync failed: " + first.error());
    return;
  }
  log.info("restartSync exit " + std::to_string(*first));
  // Any status but 150, failures included, is only logged and ends the restart.
  if (*first != 150) return;
  const auto second = runner.run(command.argv + QStringList{QStringLiteral("start")}, command.timeout);
  if (!second) {
    log.error("restartSync failed: " + second.error());
    return;
  }
  log.info("startSync exit " + std::to_string(*second));
}

SyncRestarter::SyncRestarter(platform::Settings& settings, CommandRunner& runner, platform::Logger log, QObject* parent)
    : QObject(parent), runner_(runner), log_(std::move(log)), command_(syncRestartCommand(settings)) {
  connect(&settings, &platform::Settings::changed, this, [this, &settings](const QString& key) {
    if (key != QLatin1String(keys::kSyncRestartCommand) && key != QLatin1String(keys::kSyncRestartTimeout)) return;
    // The command is built before the lock is taken, so the mutex guards only the swap.
    SyncRestartCommand command = syncRestartCommand(settings);
    std::lock_guard lock(mutex_);
    command_ = std::move(command);
  });
}

void SyncRestarter::run() {
  SyncRestartCommand command;
  {
    std::lock_guard lock(mutex_);
    // The command is copied under the lock and run without it, so a slow run does not hold up a
    // settings change or another thread's run.
    command = command_;
  }
  restartSync(command, runner_, log_);
}

}  // namespace dwellbook::app
