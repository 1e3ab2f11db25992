// One running application per data folder. The first launch holds the data
// folder's lock (a file in it, locked for the process's life) and listens on
// a local socket; a second launch finds the socket, asks the running one to
// show its window, and ends: opening the application again brings the panel
// back. A relaunch starts the new instance with "replace", and it waits until
// the old one has let the folder go. A launch that finds the folder held and
// nobody to hand over to refuses to run: two instances over one history
// would write it both at once.
//
// The socket lives in a folder only this user may enter: $XDG_RUNTIME_DIR
// when it is such a folder, else "dwellbook-<uid>" in the temporary folder,
// made 0700 and checked; a socket there that another user owns is never
// talked to.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

namespace dwellbook::app {

// The folder's lock: held from take() until the object goes (or the process
// ends). Not passed to programs this process starts.
class DataFolderLock {
 public:
  static constexpr char kFileName[] = "Dwellbook.lock";
  enum class Outcome {
    kHeld,         // this process holds the folder
    kBusy,         // another process holds it
    kUnavailable,  // no lock file can be made or opened there (a read-only folder): held by nobody
  };

  DataFolderLock() = default;
  DataFolderLock(DataFolderLock&& other) noexcept;
  DataFolderLock& operator=(DataFolderLock&& other) noexcept;
  ~DataFolderLock();

  // Tries once to take `folder`'s lock; the folder must exist. `why` gets the
  // reason of kUnavailable.
  Outcome take(const std::filesystem::path& folder, std::string* why = nullptr);
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The folder of the user's sockets: `runtime` ($XDG_RUNTIME_DIR) when it is
// an absolute path to a folder this user owns and no one else may enter;
// else "dwellbook-<uid>" in `temp`, made 0700 when missing (and narrowed to
// 0700 when this user owns it wider). An error when neither is private.
std::expected<std::filesystem::path, std::string> privateSocketFolder(const char* runtime,
                                                                      const std::filesystem::path& temp);

class SingleInstance final : public QObject {
  Q_OBJECT
 public:
  enum class Claim {
    kFirst,           // this process is the instance; it holds the folder and listens (or logs why not)
    kAlreadyRunning,  // another instance was asked to show its window
    kHeldElsewhere,   // another instance holds the data folder and cannot be asked: this one must end
  };

  // The socket of the application over `dataFolder`, in
  // privateSocketFolder($XDG_RUNTIME_DIR, the temporary folder), named after
  // the user and the folder. An error when the folder has no absolute form
  // or no private folder can be had.
  static std::expected<QString, std::string> socketName(const std::filesystem::path& dataFolder);

  // `socketName` empty: no socket (the lock alone keeps one instance).
  SingleInstance(std::filesystem::path dataFolder, QString socketName, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Becomes the instance, or asks the running one to show its window. With
  // `replace`, waits (up to `patience`) for a running instance to let the
  // folder go first, and asks nobody.
  Claim claim(bool replace, std::chrono::milliseconds patience = std::chrono::seconds(10));
  // Why the last claim did not listen, or holds the folder without its lock;
  // empty when it did both.
  const std::string& problem() const { return problem_; }

 signals:
  // Another launch asked for the window.
  void showRequested();

 private:
  bool askRunning();
  bool listen();

  std::filesystem::path folder_;
  QString name_;
  DataFolderLock lock_;
  std::string problem_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace dwellbook::app
