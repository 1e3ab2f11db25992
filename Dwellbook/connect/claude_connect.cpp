/*
 * Carries out the menu action. It looks for the host from a program named in the settings or from
 * the desktop's application folders. With no host, it offers the download page. Otherwise it
 * builds the extension archive and starts the host on it. An archive that cannot be built is
 * logged and shown in an alert; a host that cannot be started is only logged. applicationOptions
 * fills the Options for the running application.
 */
#include "Dwellbook/connect/claude_connect.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "Dwellbook/connect/alerts.h"
#include "Dwellbook/connect/icon_png.h"
#include "Dwellbook/connect/launcher.h"
#include "Dwellbook/connect/mcp_host.h"
#include "Dwellbook/platform/settings.h"
#include "Dwellbook/platform/settings_keys.h"
#include "shared/setup/iphone_screen.h"

// Set by the build; the default keeps a build without it whole.
#ifndef DWB_MCP_HOST_DOWNLOAD_PAGE
#define DWB_MCP_HOST_DOWNLOAD_PAGE "https://claude.ai/download"
#endif

namespace dwellbook::connect {

ClaudeConnect::ClaudeConnect(Services services, Options options)
    : services_(std::move(services)), options_(std::move(options)) {}

void ClaudeConnect::connect() {
  // An unset "claude.host" becomes an empty program, so the search falls back to the application
  // folders.
  const std::optional<McpHost> host = findHost({
      .configuredProgram = services_.settings.text(platform::keys::kClaudeHost).value_or(QString()),
      .applicationDirs = options_.applicationDirs,
  });
  if (!host) {
    const Alert alert{QString::fromUtf8(kNotInstalled), QString::fromUtf8(kNotInstalledText),
                      {QString::fromUtf8(kDownloadButton), QString::fromUtf8(kCancelButton)}};
    // The callback captures this, so the object must live until the alert is answered; button 0 is
    // "Download Claude", and Cancel or dismissal does nothing.
    services_.alerts.show(alert, [this](int chosen) {
      if (chosen == 0) services_.launcher.openUrl(options_.downloadPage);
    });
    return;
  }

  auto archive = makeExtension();
  if (!archive) {
    services_.log.error("claude extension: " + archive.error().description);
    // An empty button list gives the alert a single "OK".
    const Alert failed{QString::fromUtf8(kCouldNotConnect), QString::fromStdString(archive.error().description), {}};
    // No callback: there is nothing to do after the user closes it.
    services_.alerts.show(failed, {});
    return;
  }
  // From here on the host reports what becomes of the archive; one that
  // cannot even be started is only logged.
  const QStringList command = openCommand(*host, QString::fromStdString(archive->string()));
  if (auto started = services_.launcher.start(command); !started) {
    services_.log.error("claude extension: " + started.error().toStdString());
  }
}

std::expected<std::filesystem::path, ConnectError> ClaudeConnect::makeExtension() const {
  // The build works only from options_.extension, so tests can point it at their own server, zip
  // tool and folders.
  return connect::makeExtension(options_.extension);
}

ClaudeConnect::Options ClaudeConnect::applicationOptions(const QIcon& icon) {
  const QDir programDir(QCoreApplication::applicationDirPath());
  return {
      .extension =
          {
              .server = programDir.filePath(QStringLiteral("dwb-mcp")).toStdString(),
              .tempRoot = QDir::tempPath().toStdString(),
              .version = QCoreApplication::applicationVersion().toStdString(),
              .productWebPage = std::string(shared::setup::kProductWebPage),
              .iconPng = [icon] { return iconPng(icon); },
          },
      .downloadPage = QUrl(QStringLiteral(DWB_MCP_HOST_DOWNLOAD_PAGE)),
      .applicationDirs = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation),
  };
}

}  // namespace dwellbook::connect
