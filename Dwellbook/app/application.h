// Application: the desktop application put together. It owns the process's
// one kit, cloud writer, panel core and host, panel window, tray and
// (when asked for) web server, runs the launch sequence, and carries out the
// menus' commands.
//
// Everything the application needs of the machine comes in as `Machine`, so
// that the whole of it runs in tests over fakes; main.cpp passes this
// machine's services. Main thread.
#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Dwellbook/app/commands.h"
#include "Dwellbook/app/system_services.h"
#include "Dwellbook/connect/claude_connect.h"
#include "Dwellbook/platform/clock.h"
#include "Dwellbook/platform/log.h"
#include "Dwellbook/server/router.h"

class QWidget;

namespace panel {
class CoreBridge;
class PanelCore;
class AppearanceWatcher;
}  // namespace panel
namespace dwellbook::platform {
class Settings;
}
namespace dwellbook::cloud {
class CloudDatabase;
class CloudWriter;
class SyncKit;
}  // namespace dwellbook::cloud
namespace dwellbook::connect {
class Alerts;
class Launcher;
}  // namespace dwellbook::connect
namespace dwellbook::menu {
class OptionsMenu;
class OptionsMenuSection;
struct OptionsActions;
}  // namespace dwellbook::menu

namespace dwellbook::app {

class ExportSaver;
class HistoryExport;
class Kit;
class KitCalls;
class MacHost;
class PanelWindow;
class SyncRestarter;
class Tray;
class Updates;
class WebServer;

class Application final : public QObject {
  Q_OBJECT
 public:
  struct Machine {
    platform::Clock& clock;
    platform::Settings& settings;
    platform::LogSink& log;
    KitCalls& kit;
    std::shared_ptr<panel::CoreBridge> bridge;
    LoginItem& loginItem;
    Desktop& desktop;
    Updater& updater;
    SaveDialog& saveDialog;
    Alerts& alerts;
    CommandRunner& commandRunner;
    cloud::CloudDatabase& cloudDatabase;
    cloud::SyncKit& syncKit;
    // Makes the web server over the given hooks; none: the local server over
    // the browser build ("server.root", else the one beside the program).
    std::function<std::unique_ptr<WebServer>(server::Hooks)> makeWebServer = {};
    // Whether the desktop has a tray; none: Qt's answer.
    std::function<bool()> trayAvailable = {};
    // The panel window's root view; none: the panel's own, with the
    // options button.
    std::function<QWidget*(panel::PanelCore&, QWidget*)> makeRootView = {};
    // "Connect to Claude…": its alerts, and what starts the MCP host and
    // opens pages in the browser (also "Open in Browser"); none: message
    // boxes and the desktop's own.
    connect::Alerts* connectAlerts = nullptr;
    connect::Launcher* launcher = nullptr;
    // What "Connect to Claude…" packs and where it looks for the host; none:
    // the running program's (dwb-mcp beside it, the system's folders).
    std::function<connect::ClaudeConnect::Options()> connectOptions = {};
  };
  struct Where {
    std::filesystem::path dataFolder;  // dwbkit::default_data_dir()
    std::string country;               // storeCountry(QLocale::system())
    std::string machineIdentity;       // platform::machineIdentity()
    std::string appVersion;
  };

  Application(Machine machine, Where where, QObject* parent = nullptr);
  ~Application() override;

  // The launch, in order: the login item once, the settings' defaults, the
  // taskbar presence, the kit and its collect tick, cloud sync, the updater,
  // the web server while "browserAccess" is on, and the panel window.
  void launch();
  // The application was opened again while running: the panel window.
  void reopen();
  // Quitting, once the event loop has returned: no new work starts (no
  // collect tick, no request to the web server), and the window (its frame
  // saved) and the tray go. What runs still is waited for by the
  // destructor. Nothing of the application may be used afterwards.
  void stop();
  // Carries out a menu command.
  void run(Command command);

  // The parts, for the menus to come and for tests.
  Kit& kit() { return *kit_; }
  cloud::CloudWriter& cloud() { return *cloud_; }
  panel::PanelCore& panelCore() { return *core_; }
  MacHost& host() { return *host_; }
  PanelWindow& window() { return *window_; }
  CommandCenter& commands() { return *commands_; }
  HistoryExport& historyExport() { return *historyExport_; }
  // None before the launch made them.
  Updates* updates() { return updates_.get(); }
  Tray* tray() { return tray_.get(); }
  // Made on first use.
  WebServer& webServer();
  // The options menu (tray and panel window); none before the launch made it.
  menu::OptionsMenu* options() { return options_.get(); }
  connect::ClaudeConnect& claudeConnect() { return *claude_; }

 private:
  server::Hooks serverHooks();
  // The collect tick's failure changed: logged, and shown in the menus'
  // status line (the panel shows it through its status request).
  void showTickError();
  menu::OptionsActions optionsActions();
  // Runs `f` on a later turn of the main thread: after a window made just
  // now has started its panel.
  void later(std::function<void()> f);
  connect::Launcher& launcher();

  Machine machine_;
  Where where_;
  platform::Logger log_;
  std::unique_ptr<Kit> kit_;
  std::unique_ptr<cloud::CloudWriter> cloud_;
  std::unique_ptr<SyncRestarter> restarter_;
  std::unique_ptr<ExportSaver> exportSaver_;
  std::unique_ptr<HistoryExport> historyExport_;
  std::shared_ptr<MacHost> host_;
  std::unique_ptr<panel::PanelCore> core_;
  std::unique_ptr<panel::AppearanceWatcher> appearance_;
  std::unique_ptr<Updates> updates_;
  std::unique_ptr<CommandCenter> commands_;
  std::unique_ptr<PanelWindow> window_;
  std::unique_ptr<Tray> tray_;
  std::unique_ptr<WebServer> webServer_;
  std::unique_ptr<connect::Alerts> ownAlerts_;
  std::unique_ptr<connect::Launcher> ownLauncher_;
  std::unique_ptr<connect::ClaudeConnect> claude_;
  std::unique_ptr<menu::OptionsMenu> options_;
  std::unique_ptr<menu::OptionsMenuSection> optionsSection_;
};

}  // namespace dwellbook::app
