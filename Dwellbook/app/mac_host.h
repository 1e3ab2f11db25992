// MacHost: everything the panel core asks of the application. Local requests
// go to the kit (a status request first waits for one more collection; the
// twelve category icons are drawn here), the setup facts get the login
// item's state, the core's system requests are carried out (settings pages,
// the login item, relaunch, restarting the usage sync), and "Copy JSON" goes
// to the clipboard, or to a file after "Export JSON…".
//
// get() and setup() run on the panel's data workers; system() and copy() on
// the main thread.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Dwellbook/app/system_services.h"
#include "Dwellbook/platform/log.h"
#include "Panel/core/protocols.h"
#include "Panel/kit/kit_bridge.h"
#include "Panel/theme/palette.h"

namespace dwellbook::app {

class ExportSaver;
class Kit;

// A settings page the core may open, and the address that opens it.
struct SettingsPane {
  std::string_view key;  // the core's pane key
  std::string_view url;
};
// The three pages the core knows, by the addresses of the system the panel
// was first made for; this machine's desktop logs them (desktop_services.h).
// Other keys ("iphoneSettings", "macApp") open nothing.
inline constexpr std::array<SettingsPane, 3> kSettingsPanes{{
    {"fullDiskAccess", "x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_AllFiles"},
    {"screenTime", "x-apple.systempreferences:com.apple.Screen-Time-Settings.extension"},
    {"loginItems", "x-apple.systempreferences:com.apple.LoginItems-Settings.extension"},
}};
// The address of a pane key; none for keys without a page.
std::optional<QString> settingsPaneUrl(QStringView paneKey);

class MacHost final : public QObject, public panel::PanelHost {
  Q_OBJECT
 public:
  struct Services {
    Kit& kit;
    LoginItem& loginItem;
    Desktop& desktop;
    ExportSaver& exports;
    platform::Logger log;
    // The usage-sync restart, run on the calling thread (sync_restart.h).
    std::function<void()> restartSync;
    // Cloud rounds: a round soon (saved category changes) and one now (after
    // a sync restart). Called on the main thread.
    std::function<void()> scheduleSoon;
    std::function<void()> syncNow;
  };

  explicit MacHost(Services services, QObject* parent = nullptr);

  panel::HostReply get(std::string_view pathAndQuery) override;
  std::optional<std::string> setup() override;
  void system(const panel::SystemRequest& request) override;
  void copy(const QString& text) override;

  // The next copy goes to a file ("Export JSON…") instead of the clipboard.
  void setExportToFile(bool toFile) { exportToFile_ = toFile; }
  bool exportToFile() const { return exportToFile_; }

  // The light or dark artwork of category icons; set on the main thread as
  // the palette changes, read by the data workers.
  void setAppearance(panel::Appearance appearance) { appearance_ = appearance; }

  // A category icon request's PNG, or none (the request then goes to the kit).
  std::optional<std::string> categoryIcon(std::string_view path) const;
  void openSettings(QStringView paneKey);
  void relaunch();

 private:
  Services services_;
  panel::KitHost kitHost_;
  bool exportToFile_ = false;
  std::atomic<panel::Appearance> appearance_{panel::Appearance::Light};
};

}  // namespace dwellbook::app
