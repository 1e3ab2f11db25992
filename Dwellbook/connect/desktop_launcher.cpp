/*
 * Opens URLs with the desktop's default handler and starts programs detached. The first word is
 * resolved through the search path, and each failure is returned as text.
 */
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

#include "Dwellbook/connect/launcher.h"

namespace dwellbook::connect {

void DesktopLauncher::openUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

std::expected<void, QString> DesktopLauncher::start(const QStringList& command) {
  if (command.isEmpty()) return std::unexpected(QStringLiteral("no program"));
  // A bare name is looked up on the search path, and an empty result means no program was found.
  const QString program = QStandardPaths::findExecutable(command.front());
  if (program.isEmpty()) return std::unexpected(command.front() + QStringLiteral(": no such program"));
  if (!QProcess::startDetached(program, command.mid(1))) {
    return std::unexpected(command.front() + QStringLiteral(": could not be started"));
  }
  return {};
}

}  // namespace dwellbook::connect
