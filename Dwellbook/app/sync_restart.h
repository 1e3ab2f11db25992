// Restarting the system's usage sync. The command is a setting (a program
// and its arguments; see platform/settings_keys.h): it runs once with
// "restart" added, and when that run exits 150 ("not running") once more
// with "start". Each run may take at most the configured time-out. What
// happened is only logged: "restartSync exit N", "startSync exit N", or
// "restartSync failed: <reason>".
#pragma once

#include <QObject>
#include <QStringList>
#include <chrono>
#include <mutex>

#include "Dwellbook/app/system_services.h"
#include "Dwellbook/platform/log.h"

namespace dwellbook::platform {
class Settings;
}

namespace dwellbook::app {

// Runs a program with posix_spawn and waits for it; on time-out the program
// is killed and the run is an error.
class ProcessRunner final : public CommandRunner {
 public:
  std::expected<int, std::string> run(const QStringList& argv, std::chrono::milliseconds timeout) override;
};

struct SyncRestartCommand {
  QStringList argv;  // empty: none configured
  std::chrono::milliseconds timeout{10'000};
};

// The command and time-out from the settings (a list of texts, or one text
// split at white space; a time-out in seconds above 0, else 10 s).
SyncRestartCommand syncRestartCommand(const platform::Settings& settings);

// Runs the restart on the caller's thread and waits for it.
void restartSync(const SyncRestartCommand& command, CommandRunner& runner, const platform::Logger& log);

// The restart as the shell runs it: from the panel (main thread) and from the
// web server (its own thread). The command is read from the settings on the
// main thread, now and whenever it changes, so other threads never touch them.
class SyncRestarter final : public QObject {
  Q_OBJECT
 public:
  SyncRestarter(platform::Settings& settings, CommandRunner& runner, platform::Logger log, QObject* parent = nullptr);
  // Runs the restart and waits for it. Any thread.
  void run();

 private:
  CommandRunner& runner_;
  platform::Logger log_;
  std::mutex mutex_;
  SyncRestartCommand command_;
};

}  // namespace dwellbook::app
