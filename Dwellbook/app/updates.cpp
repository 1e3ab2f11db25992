/*
 * Holds an update installation back while the panel window is visible and runs it on request, and
 * supplies an update service that only logs.
 */
#include "Dwellbook/app/updates.h"

namespace dwellbook::app {

Updates::Updates(Updater& updater, std::function<bool()> windowVisible)
    : updater_(updater), windowVisible_(std::move(windowVisible)) {
  updater_.start();
}

bool Updates::holdInstall(std::function<void()> installNow) {
  if (windowVisible_ && windowVisible_()) {
    pendingInstall_ = std::move(installNow);
  } else if (installNow) {
    installNow();
  }
  return true;
}

void Updates::runPendingInstall() {
  // Clearing after the move makes the slot surely empty, so an install that holds another keeps
  // that one.
  std::function<void()> install = std::move(pendingInstall_);
  pendingInstall_ = nullptr;
  if (install) install();
}

void LoggingUpdater::start() { log_.info("updater: this build does not update itself; updates come with the system's packages"); }

void LoggingUpdater::checkForUpdates() {
  log_.info("updater: check for updates asked; this build does not update itself");
}

}  // namespace dwellbook::app
