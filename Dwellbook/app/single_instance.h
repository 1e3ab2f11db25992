// One running application per data folder. The first launch listens on a
// local socket; a second launch finds it there, asks it to show its window,
// and ends: opening the application again brings the panel back. A relaunch
// starts the new instance with "replace", and it waits until the old one has
// let its socket go.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <chrono>
#include <filesystem>
#include <memory>

namespace dwellbook::app {

class SingleInstance final : public QObject {
  Q_OBJECT
 public:
  enum class Claim {
    kFirst,           // this process is the instance; it listens now
    kAlreadyRunning,  // another instance was asked to show its window
    kNotListening,    // the socket could not be made; this process runs alone
  };

  // The socket of the application over `dataFolder`: in the user's private
  // runtime folder ($XDG_RUNTIME_DIR), else in the temporary folder, named
  // after the user and the folder.
  static QString socketName(const std::filesystem::path& dataFolder);

  explicit SingleInstance(QString socketName, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Becomes the instance, or asks the running one to show its window. With
  // `replace`, waits (up to `patience`) for a running instance to end first.
  Claim claim(bool replace, std::chrono::milliseconds patience = std::chrono::seconds(10));

 signals:
  // Another launch asked for the window.
  void showRequested();

 private:
  bool askRunning();

  QString name_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace dwellbook::app
