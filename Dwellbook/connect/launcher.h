// Starting other programs for "Connect to Claude…": the MCP host with the
// archive, and the user's browser with the host's download page. Tests
// record instead (testing/recording_launcher.h).
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <expected>

namespace dwellbook::connect {

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Opens `url` in the user's browser; its outcome is the browser's.
  virtual void openUrl(const QUrl& url) = 0;
  // Starts `command` (the program, then its arguments) on its own, without
  // a shell and without waiting for it; the error says why it could not
  // start.
  virtual std::expected<void, QString> start(const QStringList& command) = 0;
};

// The desktop's browser and detached processes.
class DesktopLauncher final : public Launcher {
 public:
  void openUrl(const QUrl& url) override;
  std::expected<void, QString> start(const QStringList& command) override;
};

}  // namespace dwellbook::connect
