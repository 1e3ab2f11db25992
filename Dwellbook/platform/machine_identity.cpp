#include "Dwellbook/platform/machine_identity.h"

#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <system_error>

namespace dwellbook::platform {
namespace {

constexpr char kLabel[] = "com.larkspin.dwellbook.mac cloud device";

// The folder as one path however it was named: absolute, links resolved as
// far as the folder exists.
std::string folderKey(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
  if (ec) absolute = folder;
  if (!absolute.has_filename() && absolute.has_relative_path()) absolute = absolute.parent_path();  // "data/"
  std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, ec);
  return (ec ? absolute : resolved).lexically_normal().string();
}

}  // namespace

std::string installationIdentity(std::string_view machineId, std::uint32_t user,
                                 const std::filesystem::path& dataFolder) {
  const QByteArray id = QByteArray(machineId.data(), static_cast<qsizetype>(machineId.size())).trimmed();
  if (id.isEmpty()) return {};
  // NUL between the parts: no user id and path can pass for another pair.
  QByteArray message(kLabel);
  message.append('\0').append(QByteArray::number(user)).append('\0');
  message.append(QByteArray::fromStdString(folderKey(dataFolder)));
  const QByteArray mac = QMessageAuthenticationCode::hash(message, id, QCryptographicHash::Sha256);
  return mac.toHex().toStdString();
}

std::string machineIdentity(const std::filesystem::path& dataFolder, const std::filesystem::path& machineIdFile) {
  QFile file(QString::fromStdString(machineIdFile.string()));
  if (!file.open(QIODevice::ReadOnly)) return {};
  // A machine id is one line of 32 hex digits; read a little more at most.
  const QByteArray id = file.read(4096);
  return installationIdentity(std::string_view(id.constData(), static_cast<std::size_t>(id.size())),
                              static_cast<std::uint32_t>(::getuid()), dataFolder);
}

}  // namespace dwellbook::platform
