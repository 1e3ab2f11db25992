#include "Dwellbook/app/single_instance.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QThread>
#include <cstdlib>

namespace dwellbook::app {

namespace {

constexpr char kShow[] = "show\n";

}  // namespace

QString SingleInstance::socketName(const std::filesystem::path& dataFolder) {
  const QByteArray folder = QByteArray::fromStdString(std::filesystem::absolute(dataFolder).lexically_normal().string());
  const QString hash = QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16));
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const QString base = runtime != nullptr && *runtime == '/' ? QString::fromLocal8Bit(runtime) : QDir::tempPath();
  return base + QStringLiteral("/dwellbook-%1-%2").arg(getuid()).arg(hash);
}

SingleInstance::SingleInstance(QString socketName, QObject* parent) : QObject(parent), name_(std::move(socketName)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::askRunning() {
  QLocalSocket socket;
  socket.connectToServer(name_, QIODevice::WriteOnly);
  if (!socket.waitForConnected(500)) return false;
  socket.write(kShow);
  socket.waitForBytesWritten(500);
  socket.disconnectFromServer();
  return true;
}

SingleInstance::Claim SingleInstance::claim(bool replace, std::chrono::milliseconds patience) {
  if (replace) {
    // The old instance quits right after starting this one.
    const auto until = std::chrono::steady_clock::now() + patience;
    for (;;) {
      QLocalSocket probe;
      probe.connectToServer(name_);
      if (!probe.waitForConnected(200)) break;
      probe.abort();
      if (std::chrono::steady_clock::now() >= until) break;
      QThread::msleep(100);
    }
  } else if (askRunning()) {
    return Claim::kAlreadyRunning;
  }
  // Nobody answers: a socket file left by an instance that crashed goes.
  QLocalServer::removeServer(name_);
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name_)) {
    server_.reset();
    return Claim::kNotListening;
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
  return Claim::kFirst;
}

}  // namespace dwellbook::app
