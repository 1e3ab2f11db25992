#include "Dwellbook/platform/machine_identity.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>

namespace dwellbook::platform {
namespace {

constexpr char kLabel[] = "com.larkspin.dwellbook.mac cloud device";

}  // namespace

std::string machineIdentity(const std::filesystem::path& machineIdFile) {
  QFile file(QString::fromStdString(machineIdFile.string()));
  if (!file.open(QIODevice::ReadOnly)) return {};
  // A machine id is one line of 32 hex digits; read a little more at most.
  const QByteArray id = file.read(4096).trimmed();
  if (id.isEmpty()) return {};
  const QByteArray mac = QMessageAuthenticationCode::hash(QByteArray(kLabel), id, QCryptographicHash::Sha256);
  return mac.toHex().toStdString();
}

}  // namespace dwellbook::platform
