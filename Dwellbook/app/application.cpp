/*
 * Builds the desktop application's parts in the constructor, starts them in a fixed order in
 * launch() and detaches them in stop(). The kit, cloud writer, exports, host and panel core are
 * made first, because the window, menus and server take references to them. The callbacks handed
 * out are lambdas capturing this, so they reach the members only when they are called. Commands
 * from the menu bar, tray and options menu end in run() or in CommandCenter signals, and those
 * signals reach only an open panel; the web server is made on first use.
 */
#include "Dwellbook/app/application.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMenuBar>
#include <QMetaObject>

#include "Dwellbook/app/export_saver.h"
#include "Dwellbook/app/kit.h"
#include "Dwellbook/app/mac_host.h"
#include "Dwellbook/app/panel_root.h"
#include "Dwellbook/app/panel_window.h"
#include "Dwellbook/app/sync_restart.h"
#include "Dwellbook/app/tray.h"
#include "Dwellbook/app/updates.h"
#include "Dwellbook/app/web_server.h"
#include "Dwellbook/app/xdg_autostart.h"
#include "Dwellbook/cloud/cloud_writer.h"
#include "Dwellbook/connect/alerts.h"
#include "Dwellbook/connect/launcher.h"
#include "Dwellbook/menu/about_box.h"
#include "Dwellbook/menu/options_menu.h"
#include "Dwellbook/menu/options_menu_section.h"
#include "Dwellbook/platform/settings.h"
#include "Dwellbook/platform/settings_keys.h"
#include "Panel/core/panel_core.h"
#include "Panel/theme/appearance.h"
#include "Panel/theme/icon_cache.h"
#include "Panel/theme/symbols.h"
#include "shared/setup/iphone_screen.h"

namespace dwellbook::app {

namespace keys = platform::keys;

Application::Application(Machine machine, Where where, QObject* parent)
    : QObject(parent), machine_(std::move(machine)), where_(std::move(where)), log_(machine_.log, "panel") {
  // The kit comes first: the history export and the host are given references to it, and later
  // callbacks call it.
  kit_ = std::make_unique<Kit>(machine_.kit, machine_.clock);
  cloud_ = std::make_unique<cloud::CloudWriter>(
      cloud::CloudWriter::Services{machine_.clock, machine_.settings, log_, machine_.cloudDatabase, machine_.syncKit},
      cloud::CloudWriter::Options{.appVersion = where_.appVersion, .tempDir = {}, .machineIdentity = where_.machineIdentity});
  restarter_ = std::make_unique<SyncRestarter>(machine_.settings, machine_.commandRunner, log_);
  exportSaver_ =
      std::make_unique<ExportSaver>(ExportSaver::Services{machine_.clock, machine_.saveDialog, machine_.alerts,
                                                          machine_.desktop, log_});
  historyExport_ = std::make_unique<HistoryExport>(*kit_, *exportSaver_, machine_.alerts, log_);
  // The host is shared because PanelCore is handed a shared_ptr to it; its restartSync,
  // scheduleSoon and syncNow lambdas go through restarter_ and cloud_, which exist by this point.
  host_ = std::make_shared<MacHost>(MacHost::Services{
      .kit = *kit_,
      .loginItem = machine_.loginItem,
      .desktop = machine_.desktop,
      .exports = *exportSaver_,
      .log = log_,
      .restartSync = [this] { restarter_->run(); },
      .scheduleSoon = [this] { cloud_->scheduleSoon(); },
      .syncNow = [this] { cloud_->syncNow(); },
  });
  core_ = std::make_unique<panel::PanelCore>(machine_.bridge, host_);

  // Category artwork is drawn on the panel's data workers: the icon font is
  // registered here first, on the main thread, and the appearance followed.
  (void)panel::symbolFont(12);
  appearance_ = std::make_unique<panel::AppearanceWatcher>();
  // The host gets the current appearance before any change signal can arrive; after that, each
  // darkChanged reads the appearance again.
  host_->setAppearance(appearance_->appearance());
  connect(appearance_.get(), &panel::AppearanceWatcher::darkChanged, this,
          [this] { host_->setAppearance(appearance_->appearance()); });

  commands_ = std::make_unique<CommandCenter>();
  // setOnChange and setOnRestore let the window install its own callbacks on the kit and the cloud
  // writer, which stop() clears again; runPendingInstall checks updates_ because it stays null
  // until launch().
  window_ = std::make_unique<PanelWindow>(PanelWindow::Services{
      .panel = {.core = *core_,
                .settings = machine_.settings,
                .host = *host_,
                .commands = *commands_,
                .setOnChange = [this](std::function<void()> f) { kit_->setOnChange(std::move(f)); },
                .setOnRestore = [this](std::function<void()> f) { cloud_->setOnRestore(std::move(f)); }},
      .clock = machine_.clock,
      .runPendingInstall = [this] { if (updates_) updates_->runPendingInstall(); },
      .clearIcons = [] { panel::IconCache::clear(); },
      .trim = [this] { kit_->trim(); },
      .addMenus = [this](QMainWindow& window) {
        fillMenuBar(*window.menuBar(), menuBarMenus(), [this](Command c) { run(c); });
      },
      .makeRootView = machine_.makeRootView ? machine_.makeRootView
                                            : [this](panel::PanelCore& core, QWidget* parent) {
                                                // options_.get() is read when the view is made, so a
                                                // root view made before launch() receives null.
                                                return makePanelRootView(core, parent, options_.get());
                                              },
  });
  // Every batch of new kit data asks the cloud writer for a write soon.
  kit_->setOnNewData([this] { cloud_->scheduleSoon(); });
  connect(kit_.get(), &Kit::tickErrorChanged, this, &Application::showTickError);

  // ownAlerts_ is made only when the machine gives no alerts, so the reference passed to claude_
  // below is always to a live object.
  if (!machine_.connectAlerts) ownAlerts_ = std::make_unique<connect::MessageBoxAlerts>();
  // The options come from the machine's factory when it has one, else from the application's
  // defaults built around its icon; launcher() may create ownLauncher_ here.
  claude_ = std::make_unique<connect::ClaudeConnect>(
      connect::ClaudeConnect::Services{machine_.settings, platform::Logger(machine_.log, "claude"),
                                       machine_.connectAlerts ? *machine_.connectAlerts : *ownAlerts_, launcher()},
      machine_.connectOptions ? machine_.connectOptions()
                              : connect::ClaudeConnect::applicationOptions(applicationIcon()));
}

// The web server is reset explicitly so it goes before the members its hooks call: kit_,
// restarter_ and cloud_.
Application::~Application() {
  stop();
  webServer_.reset();
}

void Application::launch() {
  platform::Settings& settings = machine_.settings;
  // 1. Once only: the user's later choice of "Open at Login" stands.
  if (!settings.flag(keys::kDidApplyLoginDefault)) {
    // The login item is enabled only on the first launch, then the flag is recorded so later
    // launches leave the user's choice alone.
    setLoginItem(machine_.loginItem, true);
    settings.setValue(keys::kDidApplyLoginDefault, true);
  }
  // 2.
  settings.registerDefaults({{keys::kShowMenuBarIcon, true}, {keys::kShowDockIcon, true}, {keys::kBrowserAccess, false}});
  // The options menu is made before the tray because its section is inserted into the tray's menu
  // just below.
  options_ = std::make_unique<menu::OptionsMenu>(settings, optionsActions());
  options_->followStatusLine(*cloud_);
  tray_ = std::make_unique<Tray>(settings, [this](Command c) { run(c); }, machine_.trayAvailable);
  // The options go between the tray's dividers, above "Quit Dwellbook".
  QAction* belowOptions = nullptr;
  // Keeps the last separator. With an empty options list the tray menu is "Open, divider, divider,
  // Quit", so belowOptions ends as the second divider. It stays nullptr if the menu has no
  // separator.
  for (QAction* action : tray_->menu()->actions()) {
    if (action->isSeparator()) belowOptions = action;
  }
  optionsSection_ = std::make_unique<menu::OptionsMenuSection>(*tray_->menu(), *options_, belowOptions);
  // 3.
  if (settings.flag(keys::kShowDockIcon)) machine_.desktop.setRegularActivation();
  // 4.
  kit_->start(where_.dataFolder.string(), where_.country);
  // 5.
  cloud_->start();
  // 6.
  updates_ = std::make_unique<Updates>(machine_.updater, [this] { return window_ && window_->isVisible(); });
  // 7.
  if (settings.flag(keys::kBrowserAccess)) webServer().start();
  // 8.
  window_->show();
}

// Showing an already visible window is all a reopen needs.
void Application::reopen() { window_->show(); }

void Application::stop() {
  // Nothing may call into the panel while the parts go, in any order.
  kit_->setOnChange({});
  kit_->setOnNewData({});
  cloud_->setOnRestore({});
  // The kit is stopped only after its callbacks are cleared, so a last tick finds no panel
  // callback.
  kit_->stop();
  if (webServer_) webServer_->stop();
  // The section goes before the tray because it was inserted into the tray's menu and refers to
  // its separator action.
  optionsSection_.reset();
  tray_.reset();
  window_.reset();
}

// Runs on each tickErrorChanged: it logs the failure or the recovery, refreshes the panel, then
// sets the menus' status line.
void Application::showTickError() {
  const std::optional<std::string> error = kit_->tickError();
  if (error) log_.error("collect: " + *error);
  else log_.info("collect: the history is being saved again");
  core_->refresh();  // an open panel asks again: its status request fails with the tick
  // Before launch() there is no options menu, so an early tick error is only logged and refreshed.
  if (!options_) return;
  QString problem = error ? QString::fromStdString(unsavedHistoryText(*error)) : QString();
  // Upper-cases the first character so the status line starts with a capital; an empty text (no
  // error) clears the problem.
  if (!problem.isEmpty()) problem[0] = problem[0].toUpper();
  options_->setProblem(problem);
}

void Application::run(Command command) {
  switch (command) {
    case Command::OpenPanel:
      window_->show();
      return;
    case Command::ExportJson:
      // The panel that answers lives in the window; a window made just now
      // starts its panel on the next turn, so the request follows that.
      window_->show();
      QMetaObject::invokeMethod(this, [this] { commands_->postExport(QStringLiteral("file")); }, Qt::QueuedConnection);
      return;
    case Command::CopyJson:
      // Posted at once without showing the window, so it reaches only a panel that is already
      // open.
      commands_->postExport(QStringLiteral("copy"));
      return;
    case Command::ExportFullHistory:
      historyExport_->start();
      return;
    case Command::CheckForUpdates:
      // updates_ is null until launch(), so an earlier "Check for Updates" does nothing.
      if (updates_) updates_->checkForUpdates();
      return;
    case Command::Quit:
      machine_.desktop.quit();
      return;
  }
}

// Queued with this as the context object, so `f` runs on a later turn of the event loop. Qt drops
// the call if the Application is destroyed first.
void Application::later(std::function<void()> f) {
  QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

// Uses the machine's launcher when given; otherwise a desktop launcher is made on first call and
// kept for the Application's lifetime.
connect::Launcher& Application::launcher() {
  if (machine_.launcher) return *machine_.launcher;
  if (!ownLauncher_) ownLauncher_ = std::make_unique<connect::DesktopLauncher>();
  return *ownLauncher_;
}

// The callbacks the options menu runs. Categories and file exports are deferred with later() so a
// window just shown has started its panel; setDockIcon ignores false.
menu::OptionsActions Application::optionsActions() {
  return {
      .showPanel = [this] { window_->show(); },
      .openCategories = [this] { later([this] { commands_->postCategories(); }); },
      .postExport =
          [this](const QString& target) {
            // "Export JSON…" has just shown the window; "Copy JSON" reaches
            // an open panel only.
            if (target == QLatin1String("copy")) run(Command::CopyJson);
            else later([this, target] { commands_->postExport(target); });
          },
      .exportFullHistory = [this] { run(Command::ExportFullHistory); },
      .connectToClaude = [this] { claude_->connect(); },
      // Every window has its taskbar entry here: only the regular presence
      // can be asked for.
      .setDockIcon = [this](bool shown) { if (shown) machine_.desktop.setRegularActivation(); },
      .setLoginItem = [this](bool on) { setLoginItem(machine_.loginItem, on); },
      .loginItemEnabled = [this] { return machine_.loginItem.isEnabled(); },
      .startServer = [this] { webServer().start(); },
      .stopServer = [this] { webServer().stop(); },
      .openUrl = [this](const QUrl& url) { launcher().openUrl(url); },
      .checkForUpdates = [this] { run(Command::CheckForUpdates); },
      .showAbout = [] { menu::showAboutBox(QUrl(QString::fromUtf8(shared::setup::kProductWebPage))); },
  };
}

// overrides_saved is queued to the main thread before it touches cloud_; the other hooks call kit_
// and restarter_ directly.
server::Hooks Application::serverHooks() {
  server::Hooks hooks;
  hooks.request = [this](std::string_view target) { return kit_->handle(target); };
  hooks.collect_now = [this] { kit_->collectNow(); };
  hooks.restart_sync = [this] { restarter_->run(); };
  hooks.overrides_saved = [this] {
    QMetaObject::invokeMethod(this, [this] { cloud_->scheduleSoon(); }, Qt::QueuedConnection);
  };
  // Captures a copy of log_, so the log hook does not go through this.
  hooks.log = [log = log_](std::string_view line) { log.error(line); };
  return hooks;
}

// Made once, on first use. The machine's factory wins; else a LocalWebServer serves the
// kServerRoot setting when set, or the browser build folder beside the executable.
WebServer& Application::webServer() {
  if (!webServer_) {
    if (machine_.makeWebServer) {
      webServer_ = machine_.makeWebServer(serverHooks());
    } else {
      const auto root = machine_.settings.text(keys::kServerRoot);
      webServer_ = std::make_unique<LocalWebServer>(
          root ? std::filesystem::path(root->toStdString())
               : browserBuildFolder(QCoreApplication::applicationDirPath().toStdString()),
          serverHooks());
    }
  }
  return *webServer_;
}

}  // namespace dwellbook::app
