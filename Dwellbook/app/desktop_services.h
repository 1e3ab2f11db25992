// This machine's desktop services: Qt's clipboard, dialogs and processes.
// There is no settings page to open and no taskbar presence to switch, so
// those log what was asked.
#pragma once

#include <QStringList>

#include "Dwellbook/app/system_services.h"
#include "Dwellbook/platform/log.h"

namespace dwellbook::app {

class QtDesktop final : public Desktop {
 public:
  // `relaunchArguments`: what a new instance is started with, so that it
  // waits for this one to end.
  QtDesktop(platform::Logger log, QStringList relaunchArguments) : log_(std::move(log)), relaunchArguments_(std::move(relaunchArguments)) {}

  void setRegularActivation() override {}  // every window has its taskbar entry already
  void openSettingsPane(const QString& url) override;
  void relaunch(std::function<void()> done) override;
  void setClipboard(const QString& text) override;
  void activate() override {}  // the dialog that follows opens in front by itself
  void quit() override;

 private:
  platform::Logger log_;
  QStringList relaunchArguments_;
};

// A save dialog of its own (window-modal to nothing), JSON files only.
class FileSaveDialog final : public SaveDialog {
 public:
  void askForFile(const QString& proposedName,
                  std::function<void(std::optional<std::filesystem::path>)> done) override;
};

// A message box that does not block the event loop.
class MessageAlerts final : public Alerts {
 public:
  void showError(const QString& title, const QString& detail) override;
};

}  // namespace dwellbook::app
