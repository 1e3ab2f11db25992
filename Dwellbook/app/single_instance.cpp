#include "Dwellbook/app/single_instance.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>
#include <utility>

#include "Dwellbook/app/quit_signals.h"

namespace dwellbook::app {

namespace fs = std::filesystem;

namespace {

constexpr char kShow[] = "show\n";
// How long a launch that finds the folder held keeps asking for the window:
// the holder may be a launch of the same moment, not listening yet.
constexpr std::chrono::seconds kHandOverPatience{2};

std::string failure(const fs::path& path, int error) { return path.string() + ": " + std::strerror(error); }

// Why `folder` is not a folder that this user alone may enter; empty when it is.
std::string notPrivate(const fs::path& folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return failure(folder, errno);
  if (!S_ISDIR(st.st_mode)) return folder.string() + ": not a folder";
  if (st.st_uid != ::geteuid()) return folder.string() + ": owned by another user";
  if ((st.st_mode & 077) != 0) return folder.string() + ": others may enter it";
  return {};
}

// Whether the process `pid` is still there (a stopped one too).
bool alive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), writable_(std::exchange(other.writable_, false)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    writable_ = std::exchange(other.writable_, false);
  }
  return *this;
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor lets the lock go
}

DataFolderLock::Outcome DataFolderLock::take(const fs::path& folder, std::string* why) {
  if (fd_ >= 0) return Outcome::kHeld;
  const fs::path file = folder / kFileName;
  // Close-on-exec: a program this one starts (a relaunch above all) must not
  // hold the lock after this process ends.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  bool writable = fd >= 0;
  if (fd < 0) {
    const int error = errno;
    // A folder that cannot be written still has its lock when the file is there.
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
      if (why) *why = failure(file, error);
      return Outcome::kUnavailable;
    }
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return Outcome::kBusy;
    if (why) *why = failure(file, error);
    return Outcome::kUnavailable;
  }
  fd_ = fd;
  writable_ = writable;
  writeHolder(false);
  return Outcome::kHeld;
}

void DataFolderLock::markEnding() {
  if (fd_ >= 0) writeHolder(true);
}

void DataFolderLock::writeHolder(bool ending) {
  if (!writable_) return;  // a folder that cannot be written: the holder stays unknown
  const std::string line = std::to_string(::getpid()) + (ending ? " ending\n" : "\n");
  // Written over what was there, then cut to length: a reader of the moment
  // between sees a line that does not parse, and takes the holder as unknown.
  if (::pwrite(fd_, line.data(), line.size(), 0) == static_cast<ssize_t>(line.size())) {
    (void)::ftruncate(fd_, static_cast<off_t>(line.size()));
  }
}

std::optional<DataFolderLock::Holder> DataFolderLock::holder(const fs::path& folder) {
  const int fd = ::open((folder / kFileName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  char text[32];
  const ssize_t size = ::read(fd, text, sizeof text);
  ::close(fd);
  if (size <= 1 || text[size - 1] != '\n') return std::nullopt;
  const std::string_view line(text, static_cast<std::size_t>(size - 1));
  const std::string_view digits = line.substr(0, line.find(' '));
  const std::string_view rest = line.substr(digits.size());
  Holder holder{.ending = rest == " ending"};
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), holder.pid);
  if (error != std::errc() || end != digits.data() + digits.size() || holder.pid <= 0) return std::nullopt;
  if (!rest.empty() && !holder.ending) return std::nullopt;
  return holder;
}

std::expected<fs::path, std::string> privateSocketFolder(const char* runtime, const fs::path& temp) {
  if (runtime != nullptr && *runtime == '/' && notPrivate(runtime).empty()) return fs::path(runtime);
  const fs::path own = temp / ("dwellbook-" + std::to_string(::getuid()));
  if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(failure(own, errno));
  struct stat st {};
  // A folder of this user's left wider (by hand, by an older version) is
  // narrowed; one of another user's, or a link, is never used.
  if (::lstat(own.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0) {
    if (::chmod(own.c_str(), 0700) != 0) return std::unexpected(failure(own, errno));
  }
  if (std::string why = notPrivate(own); !why.empty()) return std::unexpected(why);
  return own;
}

std::expected<QString, std::string> SingleInstance::socketName(const fs::path& dataFolder) {
  std::error_code ec;
  const fs::path absolute = dataFolder.empty() ? fs::path() : fs::absolute(dataFolder, ec);
  if (absolute.empty() || ec) return std::unexpected("the data folder \"" + dataFolder.string() + "\" has no absolute path");
  const auto folder = privateSocketFolder(std::getenv("XDG_RUNTIME_DIR"), QDir::tempPath().toStdString());
  if (!folder) return std::unexpected(folder.error());
  const QByteArray key = QByteArray::fromStdString(absolute.lexically_normal().string());
  const QString hash = QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
  return QString::fromStdString(folder->string()) + QStringLiteral("/dwellbook-%1-%2").arg(::getuid()).arg(hash);
}

SingleInstance::SingleInstance(fs::path dataFolder, QString socketName, QObject* parent)
    : QObject(parent), folder_(std::move(dataFolder)), name_(std::move(socketName)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::askRunning() {
  if (name_.isEmpty()) return false;
  // Only a socket of this user's is asked: another user's instance (or one
  // placed to catch this launch) is not this application.
  struct stat st {};
  const QByteArray path = name_.toLocal8Bit();
  if (::lstat(path.constData(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) return false;
  QLocalSocket socket;
  socket.connectToServer(name_, QIODevice::WriteOnly);
  if (!socket.waitForConnected(500)) return false;
  socket.write(kShow);
  socket.waitForBytesWritten(500);
  socket.disconnectFromServer();
  return true;
}

SingleInstance::Claim SingleInstance::claim(bool replace, std::chrono::milliseconds patience) {
  problem_.clear();
  if (!replace && askRunning()) return Claim::kAlreadyRunning;
  // The folder first: nothing of a running instance (its socket above all)
  // is touched before this process holds the folder. A relaunched instance
  // waits here for the old one to end; so does a launch that finds the
  // holder quitting.
  const auto start = std::chrono::steady_clock::now();
  bool waitingForAnEnd = replace;
  std::optional<pid_t> replaced;  // the holder a relaunch waits for
  std::string why;
  DataFolderLock::Outcome outcome;
  while ((outcome = lock_.take(folder_, &why)) == DataFolderLock::Outcome::kBusy) {
    const std::optional<DataFolderLock::Holder> holder = DataFolderLock::holder(folder_);
    if (replace) {
      // Another instance took the folder over from the one replaced (a
      // launch that waited for it too): that one is the application now.
      if (!replaced && holder) replaced = holder->pid;
      else if (holder && holder->pid != replaced && !holder->ending && askRunning()) return Claim::kAlreadyRunning;
    } else {
      if (askRunning()) return Claim::kAlreadyRunning;
      // The mark of an instance that ended (the lock held now by an older
      // version, which names nobody) is no reason to wait.
      if (holder && holder->ending && alive(holder->pid)) waitingForAnEnd = true;
    }
    // Asked to end meanwhile (the session ending): it does, as a launch that
    // found the folder held.
    if (quitSignalPending()) return Claim::kHeldElsewhere;
    if (std::chrono::steady_clock::now() - start >= (waitingForAnEnd ? patience : kHandOverPatience)) {
      return waitingForAnEnd ? Claim::kNotEnded : Claim::kHeldElsewhere;
    }
    QThread::msleep(100);
  }
  if (outcome == DataFolderLock::Outcome::kUnavailable) problem_ = "no lock on the data folder: " + why;
  if (!listen()) {
    if (!problem_.empty()) problem_ += "; ";
    problem_ += "no local socket; opening the application again will not bring its window back";
  }
  return Claim::kFirst;
}

void SingleInstance::leave() {
  // The socket file goes with the server: a launch finds nobody to ask.
  server_.reset();
  lock_.markEnding();
}

bool SingleInstance::listen() {
  if (name_.isEmpty()) return false;
  // This process holds the folder: a socket file there is one an instance
  // that ended left behind.
  QLocalServer::removeServer(name_);
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name_)) {
    server_.reset();
    return false;
  }
  connect(server_.get(), &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        const QByteArray line = socket->readAll();
        if (line.startsWith("show")) emit showRequested();
        socket->disconnectFromServer();
      });
    }
  });
  return true;
}

}  // namespace dwellbook::app
