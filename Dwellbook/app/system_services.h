// The machine's services the shell asks for, each a small interface: this
// machine's implementations live beside it (xdg_autostart.h, sync_restart.h,
// desktop_services.h), tests use fakes. None of them throws.
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace dwellbook::app {

// Starting the application when the user logs in.
class LoginItem {
 public:
  virtual ~LoginItem() = default;
  // Registers (true) or unregisters (false) the application; the error says
  // why it could not.
  virtual std::expected<void, std::string> setEnabled(bool on) = 0;
  // Whether the application is registered and enabled.
  virtual bool isEnabled() const = 0;
};

// Runs a program and waits for it, at most `timeout`; the program's exit
// status, or why it could not be run or did not end by itself.
class CommandRunner {
 public:
  virtual ~CommandRunner() = default;
  virtual std::expected<int, std::string> run(const QStringList& argv, std::chrono::milliseconds timeout) = 0;
};

// The application's update service. This build does not update itself; the
// seam keeps the shell's side of one (start at launch, check on request).
class Updater {
 public:
  virtual ~Updater() = default;
  virtual void start() = 0;
  virtual void checkForUpdates() = 0;
};

// What the shell asks of the desktop.
class Desktop {
 public:
  virtual ~Desktop() = default;
  // Gives the application a taskbar presence and menu ("show in Dock").
  virtual void setRegularActivation() = 0;
  // Opens a page of the system's settings by its address.
  virtual void openSettingsPane(const QString& url) = 0;
  // Starts a new instance of the application; `done` runs on the main thread
  // afterwards, whatever the outcome.
  virtual void relaunch(std::function<void()> done) = 0;
  // Puts the text on the clipboard.
  virtual void setClipboard(const QString& text) = 0;
  // Brings the application to the front.
  virtual void activate() = 0;
  // Ends the application (its event loop returns 0).
  virtual void quit() = 0;
};

// Asks the user, without blocking, where to save a file; `done` gets the
// chosen path, or none when the user cancelled. Main thread.
class SaveDialog {
 public:
  virtual ~SaveDialog() = default;
  virtual void askForFile(const QString& proposedName, std::function<void(std::optional<std::filesystem::path>)> done) = 0;
};

// Tells the user that something they asked for failed. Main thread; never
// blocks.
class Alerts {
 public:
  virtual ~Alerts() = default;
  virtual void showError(const QString& title, const QString& detail) = 0;
};

}  // namespace dwellbook::app
