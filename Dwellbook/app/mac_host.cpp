#include "Dwellbook/app/mac_host.h"

#include <QMetaObject>
#include <QPointer>

#include "Dwellbook/app/category_artwork.h"
#include "Dwellbook/app/export_saver.h"
#include "Dwellbook/app/kit.h"
#include "Dwellbook/app/xdg_autostart.h"
#include "util/json.h"

namespace dwellbook::app {

std::optional<QString> settingsPaneUrl(QStringView paneKey) {
  for (const SettingsPane& pane : kSettingsPanes) {
    if (paneKey == QLatin1String(pane.key.data(), qsizetype(pane.key.size()))) {
      return QString::fromLatin1(pane.url.data(), qsizetype(pane.url.size()));
    }
  }
  return std::nullopt;
}

namespace {

// The kit's status reply with the failing tick's text beside its times; a
// status that failed itself stays as it is.
panel::HostReply statusWithTickError(panel::HostReply status, const std::string& tickError) {
  if (status.status != 200) return status;
  auto body = util::json::parse(status.body);
  if (!body || !body->is_object()) return status;
  body->as_object().insert_or_assign("tick_error", tickError);
  return panel::HostReply{200, util::json::write(*body)};
}

}  // namespace

MacHost::MacHost(Services services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      kitHost_(panel::KitHost::Shell{
          .request =
              [&kit = services_.kit](std::string_view path) {
                dwbkit::Reply reply = kit.handle(path);
                return panel::HostReply{reply.status, std::move(reply.body)};
              },
          .loginItem = [&item = services_.loginItem] { return std::optional<bool>(item.isEnabled()); },
      }) {}

panel::HostReply MacHost::get(std::string_view path) {
  if (path.starts_with("/api/status")) {
    services_.kit.collectNow();
    // A tick that fails leaves the panel showing a history that no longer
    // grows: the status carries why, which the panel shows as its banner,
    // while the history that can still be read is shown and browsed.
    if (const auto error = services_.kit.tickError()) return statusWithTickError(kitHost_.get(path), *error);
  }
  if (path.starts_with("/icon/category")) {
    if (auto png = categoryIcon(path)) return panel::HostReply{200, std::move(*png)};
  }
  panel::HostReply reply = kitHost_.get(path);
  if (path.starts_with("/api/overrides/save") && reply.status == 200) {
    QMetaObject::invokeMethod(
        this, [this] { if (services_.scheduleSoon) services_.scheduleSoon(); }, Qt::QueuedConnection);
  }
  return reply;
}

std::optional<std::string> MacHost::setup() { return kitHost_.setup(); }

std::optional<std::string> MacHost::categoryIcon(std::string_view path) const {
  return categoryArtwork(categoryKeyOfIconPath(path), appearance_.load());
}

void MacHost::system(const panel::SystemRequest& request) {
  if (const auto* open = std::get_if<panel::OpenSettings>(&request)) {
    openSettings(open->pane);
  } else if (const auto* login = std::get_if<panel::LoginItem>(&request)) {
    setLoginItem(services_.loginItem, login->on);
  } else if (std::holds_alternative<panel::Relaunch>(request)) {
    relaunch();
  } else if (std::holds_alternative<panel::RestartSync>(request)) {
    if (services_.restartSync) services_.restartSync();
    if (services_.syncNow) services_.syncNow();
  }
}

void MacHost::openSettings(QStringView paneKey) {
  if (auto url = settingsPaneUrl(paneKey)) services_.desktop.openSettingsPane(*url);
}

void MacHost::relaunch() {
  // The new instance starts while this one quits; a failed start still quits.
  services_.desktop.relaunch([&desktop = services_.desktop] { desktop.quit(); });
}

void MacHost::copy(const QString& text) {
  if (exportToFile_) {
    exportToFile_ = false;
    services_.exports.save(text.toStdString(), QStringLiteral("dwellbook"));
    return;
  }
  services_.desktop.setClipboard(text);
}

}  // namespace dwellbook::app
