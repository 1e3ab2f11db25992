/*
 * Qt implementations of the desktop, save-dialog and alert services. Dialogs and message boxes
 * have no parent, delete themselves on close and open without blocking; results come back through
 * callbacks. Quit and relaunch completion are queued on the application object, so they run on a
 * later event-loop turn.
 */
#include "Dwellbook/app/desktop_services.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QProcess>

namespace dwellbook::app {

void QtDesktop::openSettingsPane(const QString& url) {
  log_.info("settings pane: " + url.toStdString() + " has no counterpart on this desktop");
}

void QtDesktop::relaunch(std::function<void()> done) {
  // The same executable is started with relaunchArguments_. A failed start is only logged, and
  // `done` is queued either way.
  if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), relaunchArguments_)) {
    log_.error("relaunch: " + QCoreApplication::applicationFilePath().toStdString() + " could not be started");
  }
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(done), Qt::QueuedConnection);
}

void QtDesktop::setClipboard(const QString& text) {
  // Does nothing when the running application is not a QGuiApplication.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) app->clipboard()->setText(text);
}

void QtDesktop::quit() {
  // Queued so the current handler finishes before the event loop is told to end.
  QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

void FileSaveDialog::askForFile(const QString& proposedName,
                                std::function<void(std::optional<std::filesystem::path>)> done) {
  auto* dialog = new QFileDialog(nullptr, QStringLiteral("Export"), QDir::homePath(), QStringLiteral("JSON (*.json)"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setDefaultSuffix(QStringLiteral("json"));
  dialog->selectFile(proposedName);
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
    const QStringList files = dialog->selectedFiles();
    // A cancelled dialog or an empty selection reports nullopt; otherwise the first selected file
    // is passed on.
    if (result != QDialog::Accepted || files.isEmpty()) return done(std::nullopt);
    done(std::filesystem::path(files.first().toStdString()));
  });
  dialog->open();
}

void MessageAlerts::showError(const QString& title, const QString& detail) {
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Dwellbook"), title, QMessageBox::Ok);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setInformativeText(detail);
  box->open();
}

}  // namespace dwellbook::app
