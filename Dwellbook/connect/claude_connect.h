// "Connect to Claude…": packs dwb-mcp into an extension archive and opens it
// with the MCP host, which offers to install it and from then on starts
// dwb-mcp itself. Without a host the user is offered its download page.
// Failures are shown in alerts; a failed build is also logged ("claude
// extension: <reason>", category "claude").
#pragma once

#include <QIcon>
#include <QStringList>
#include <QUrl>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "Dwellbook/connect/extension_archive.h"
#include "Dwellbook/platform/log.h"

namespace dwellbook::platform {
class Settings;
}

namespace dwellbook::connect {

class Alerts;
class Launcher;

class ClaudeConnect {
 public:
  // The alerts' texts.
  static constexpr char kNotInstalled[] = "Claude for Mac isn't installed";
  static constexpr char kNotInstalledText[] = "Install Claude for Mac, then choose Connect to Claude again.";
  static constexpr char kDownloadButton[] = "Download Claude";
  static constexpr char kCancelButton[] = "Cancel";
  static constexpr char kCouldNotConnect[] = "Couldn't connect to Claude";

  // What it works with; each must outlive it.
  struct Services {
    platform::Settings& settings;  // "claude.host": the host's program, when the user names one
    platform::Logger log;          // category "claude"
    Alerts& alerts;
    Launcher& launcher;
  };
  struct Options {
    ExtensionSources extension;   // what the archive is made of
    QUrl downloadPage;            // the host's download page
    QStringList applicationDirs;  // where the host's desktop entry is looked for
  };

  ClaudeConnect(Services services, Options options);

  // The menu's action; main thread. Finds the host, builds the archive and
  // opens it with the host, or tells the user why not.
  void connect();

  // Builds the archive; its path, or why it could not be made.
  std::expected<std::filesystem::path, ConnectError> makeExtension() const;

  // The options of the running application: dwb-mcp beside its program, the
  // system's temporary folder, its version, the product's web page, the
  // build's download page, the desktop's application folders and `icon`
  // (the application's) for "icon.png".
  static Options applicationOptions(const QIcon& icon);

 private:
  Services services_;
  Options options_;
};

}  // namespace dwellbook::connect
