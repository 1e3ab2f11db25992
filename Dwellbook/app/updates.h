// Updates: the shell's side of the update service. It starts the service at
// launch, passes "Check for Updates…" on, and holds back an update that is
// ready to install while the panel window is visible: that installation
// runs when the window closes, so it never happens under the user's eyes.
#pragma once

#include <functional>

#include "Dwellbook/app/system_services.h"
#include "Dwellbook/platform/log.h"

namespace dwellbook::app {

class Updates {
 public:
  // Starts `updater`. `windowVisible` tells whether the panel window exists
  // and is visible.
  Updates(Updater& updater, std::function<bool()> windowVisible);

  // The service's hook for an update that is ready: while the window is
  // visible `installNow` is kept (replacing one kept before), else it runs at
  // once. Always true: the shell takes charge of the installation.
  bool holdInstall(std::function<void()> installNow);
  // Runs and clears a kept installation; the window's close calls it.
  void runPendingInstall();
  bool hasPendingInstall() const { return static_cast<bool>(pendingInstall_); }

  void checkForUpdates() { updater_.checkForUpdates(); }

 private:
  Updater& updater_;
  std::function<bool()> windowVisible_;
  std::function<void()> pendingInstall_;
};

// This build's update service: it updates nothing and says so in the log.
class LoggingUpdater final : public Updater {
 public:
  explicit LoggingUpdater(platform::Logger log) : log_(std::move(log)) {}
  void start() override;
  void checkForUpdates() override;

 private:
  platform::Logger log_;
};

}  // namespace dwellbook::app
