// One running application per data folder. The first launch holds the data
// folder's lock (a file in it, locked for the process's life, naming the
// holder's process) and listens on a local socket; a second launch finds the
// socket, asks the running one to show its window, and ends: opening the
// application again brings the panel back. A relaunch starts the new
// instance with "replace", and it waits while the old one ends, which may
// take a moment (a tick waiting on a history another program holds). An
// instance that is quitting stops listening and marks the lock as ending:
// a launch in that moment waits for it too, instead of handing over to an
// instance that is about to go. A launch that finds the folder held and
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
#include <optional>
#include <string>
#include <sys/types.h>

namespace dwellbook::app {

// How long a launch waits for an instance to end: the one it replaces, or
// one that is quitting. That instance's quit is bounded itself (kQuitBound
// in quit_signals.h, a few seconds); a minute leaves room many times over
// for a machine under load, while a person who asked for the application
// hears within a minute why it did not come.
inline constexpr std::chrono::seconds kRelaunchPatience{60};

// The folder's lock: held from take() until the object goes (or the process
// ends). Not passed to programs this process starts. The file says who holds
// it: "<pid>\n", or "<pid> ending\n" once the holder is quitting (a file an
// older version held is empty: its holder is not known).
class DataFolderLock {
 public:
  static constexpr char kFileName[] = "Dwellbook.lock";
  struct Holder {
    pid_t pid = 0;
    bool ending = false;
    bool operator==(const Holder&) const = default;
  };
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
  // Quitting: the file says so, for a launch of this moment to wait.
  void markEnding();

  // Who holds `folder`'s lock by its file; none when the file names nobody
  // (no file, a file an older version held, one being written). Says
  // nothing of whether the lock is held: take() does.
  static std::optional<Holder> holder(const std::filesystem::path& folder);

 private:
  void writeHolder(bool ending);

  int fd_ = -1;
  bool writable_ = false;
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
    kNotEnded,        // the instance this one waited for (replaced, or quitting) still holds it: this one must end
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
  // folder go first, and asks nobody but an instance that took the folder
  // over meanwhile (a launch of the same moment). Without, waits likewise
  // for an instance that is quitting.
  Claim claim(bool replace, std::chrono::milliseconds patience = kRelaunchPatience);
  // Why the last claim did not listen, or holds the folder without its lock;
  // empty when it did both.
  const std::string& problem() const { return problem_; }
  // Who holds the folder now, by its lock file (after a claim that ended
  // without it: the instance it waited for or could not ask).
  std::optional<DataFolderLock::Holder> holder() const { return DataFolderLock::holder(folder_); }
  const std::filesystem::path& folder() const { return folder_; }

  // Quitting: stops listening and marks the folder's lock as ending, so that
  // a launch from now on waits for this process to end rather than handing
  // over to it.
  void leave();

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
