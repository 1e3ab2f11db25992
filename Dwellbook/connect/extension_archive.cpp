#include "Dwellbook/connect/extension_archive.h"

#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <string_view>
#include <system_error>

#include "Dwellbook/connect/extension_manifest.h"
#include "Dwellbook/connect/private_folder.h"

namespace dwellbook::connect {

namespace fs = std::filesystem;

namespace {

std::unexpected<ConnectError> systemError(std::string description) {
  return std::unexpected(ConnectError{0, std::move(description)});
}

// "<path>: <the system's reason>", as the other file errors read.
std::unexpected<ConnectError> systemError(const fs::path& path, const std::error_code& ec) {
  return systemError(path.string() + ": " + ec.message());
}

// Writes a file of the work folder. Not flushed to the disk: the folder
// lives only until the zip tool has read it.
std::expected<void, ConnectError> writeWorkFile(const fs::path& path, std::string_view bytes) {
  QFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !file.flush()) {
    return systemError(path.string() + ": " + file.errorString().toStdString());
  }
  return {};
}

bool isExecutableFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

// Runs the zip tool in `work` and waits for it.
std::expected<void, ConnectError> zip(const fs::path& tool, const fs::path& work, const fs::path& archive,
                                      bool withIcon) {
  // -D: no directory entries; -X: no owner or time extras; the entries are
  // named relative to the work folder, so they sit at the archive's top.
  QStringList arguments{QStringLiteral("-q"), QStringLiteral("-X"), QStringLiteral("-D"), QStringLiteral("-r"),
                        QString::fromStdString(archive.string()), QString::fromLatin1(kManifestFile)};
  if (withIcon) arguments << QString::fromLatin1(kIconFile);
  arguments << QString::fromLatin1(kServerFolder);
  QProcess process;
  process.setWorkingDirectory(QString::fromStdString(work.string()));
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.start(QString::fromStdString(tool.string()), arguments);
  if (!process.waitForStarted(-1)) return systemError(process.errorString().toStdString());
  process.waitForFinished(-1);
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    return std::unexpected(ConnectError{2, kZipFailedText});
  }
  return {};
}

}  // namespace

std::expected<fs::path, ConnectError> makeExtension(const ExtensionSources& sources) {
  if (!isExecutableFile(sources.server)) return std::unexpected(ConnectError{1, kNoServerText});

  removeStalePrivateFolders(sources.tempRoot, kPrivateFolderPrefix);
  auto folder = makePrivateFolder(sources.tempRoot, kPrivateFolderPrefix);
  if (!folder) return systemError(folder.error());
  const fs::path work = *folder / kWorkFolderName;
  const fs::path archive = *folder / kArchiveName;

  std::error_code ec;
  fs::create_directories(work / kServerFolder, ec);
  if (ec) return systemError(work / kServerFolder, ec);
  const fs::path serverCopy = work / kServerEntry;
  fs::copy_file(sources.server, serverCopy, ec);
  if (ec) return systemError(sources.server, ec);
  // The host starts the copy as it finds it: executable, whatever the
  // original's bits.
  fs::permissions(serverCopy, fs::perms(0755), fs::perm_options::replace, ec);
  if (ec) return systemError(serverCopy, ec);

  const std::optional<std::string> icon = sources.iconPng ? sources.iconPng() : std::nullopt;
  if (icon) {
    if (auto written = writeWorkFile(work / kIconFile, *icon); !written) return std::unexpected(written.error());
  }

  const std::string manifest =
      manifestText({.version = sources.version, .productWebPage = sources.productWebPage, .hasIcon = icon.has_value()});
  if (auto written = writeWorkFile(work / kManifestFile, manifest); !written) return std::unexpected(written.error());

  if (auto zipped = zip(sources.zipTool, work, archive, icon.has_value()); !zipped) {
    return std::unexpected(zipped.error());
  }

  fs::remove_all(work, ec);  // a folder left behind goes with the next run
  return archive;
}

}  // namespace dwellbook::connect
