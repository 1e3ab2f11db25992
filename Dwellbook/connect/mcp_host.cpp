#include "Dwellbook/connect/mcp_host.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace dwellbook::connect {

namespace {

bool isExecutableFile(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() && info.isExecutable();
}

}  // namespace

std::optional<McpHost> findHost(const HostSearch& search) {
  if (!search.configuredProgram.isEmpty() && isExecutableFile(search.configuredProgram)) {
    return McpHost{search.configuredProgram, std::nullopt};
  }
  for (const std::string_view id : kHostDesktopIds) {
    // The first folder that has the entry decides for it: one in the user's
    // folder (hidden there, say) stands in front of the system's.
    for (const QString& dir : search.applicationDirs) {
      const QString path = QDir(dir).filePath(QString::fromLatin1(id.data(), qsizetype(id.size())));
      if (!QFileInfo::exists(path)) continue;
      auto entry = readDesktopEntry(path.toStdString());
      const bool usable = entry && !entry->hidden &&
                          (entry->tryExec.isEmpty() || !QStandardPaths::findExecutable(entry->tryExec).isEmpty()) &&
                          openFileCommand(*entry, QString());
      if (usable) return McpHost{QString(), std::move(entry)};
      break;
    }
  }
  return std::nullopt;
}

QStringList openCommand(const McpHost& host, const QString& file) {
  if (host.entry) return openFileCommand(*host.entry, file).value_or(QStringList());
  return {host.program, file};
}

}  // namespace dwellbook::connect
