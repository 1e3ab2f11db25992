// Dwellbook: the desktop application. Collects screen time every minute into
// the history in the data folder it shares with dwb-mcp, and shows it in the
// panel window and from the tray.
//
//   Dwellbook [--replace]
//
// A second launch over the same data folder asks the running application to
// show its window and ends. --replace (a relaunch) waits for the running one
// to end first.
#include <QApplication>
#include <QLocale>
#include <cstdio>

#include "Dwellbook/app/application.h"
#include "Dwellbook/app/desktop_services.h"
#include "Dwellbook/app/kit_calls.h"
#include "Dwellbook/app/quit_signals.h"
#include "Dwellbook/app/single_instance.h"
#include "Dwellbook/app/store_country.h"
#include "Dwellbook/app/sync_restart.h"
#include "Dwellbook/app/tray.h"
#include "Dwellbook/app/updates.h"
#include "Dwellbook/app/xdg_autostart.h"
#include "Dwellbook/cloud/folder_database.h"
#include "Dwellbook/cloud/sync_kit.h"
#include "Dwellbook/platform/clock.h"
#include "Dwellbook/platform/log.h"
#include "Dwellbook/platform/machine_identity.h"
#include "Dwellbook/platform/settings.h"
#include "Panel/kit/kit_bridge.h"
#include "dwbkit/data_dir.h"

#ifndef DWB_VERSION
#define DWB_VERSION "0"
#endif

int main(int argc, char** argv) {
  using namespace dwellbook;
  app::blockQuitSignals();

  QApplication qapp(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Dwellbook"));
  QApplication::setApplicationName(QStringLiteral("Dwellbook"));
  QApplication::setApplicationVersion(QStringLiteral(DWB_VERSION));
  QApplication::setQuitOnLastWindowClosed(false);  // closing the window keeps the application
  QApplication::setWindowIcon(app::applicationIcon());
  const bool replace = QApplication::arguments().contains(QStringLiteral("--replace"));

  const auto dataFolder = dwbkit::default_data_dir();
  if (!dataFolder) {
    std::fprintf(stderr, "Dwellbook: %s\n", dataFolder.error().c_str());
    return 1;
  }
  platform::StderrLogSink logSink;
  const platform::Logger log(logSink, "panel");

  app::SingleInstance instance(app::SingleInstance::socketName(*dataFolder));
  const app::SingleInstance::Claim claim = instance.claim(replace);
  if (claim == app::SingleInstance::Claim::kAlreadyRunning) return 0;
  if (claim == app::SingleInstance::Claim::kNotListening) {
    log.error("launch: no local socket; opening the application again will start a second one");
  }

  platform::SystemClock clock;
  platform::Settings settings(std::make_unique<platform::QSettingsStore>());
  app::DwbKitCalls kit;
  app::XdgAutostart loginItem(app::autostartFolder(), QApplication::applicationFilePath().toStdString());
  app::QtDesktop desktop(log, {QStringLiteral("--replace")});
  app::LoggingUpdater updater(log);
  app::FileSaveDialog saveDialog;
  app::MessageAlerts alerts;
  app::ProcessRunner commandRunner;
  cloud::FolderDatabase cloudDatabase({});
  cloud::followFolderSetting(settings, cloudDatabase);
  cloud::DwbSyncKit syncKit;

  app::Application application(
      app::Application::Machine{.clock = clock,
                                .settings = settings,
                                .log = logSink,
                                .kit = kit,
                                .bridge = std::make_shared<panel::KitBridge>(),
                                .loginItem = loginItem,
                                .desktop = desktop,
                                .updater = updater,
                                .saveDialog = saveDialog,
                                .alerts = alerts,
                                .commandRunner = commandRunner,
                                .cloudDatabase = cloudDatabase,
                                .syncKit = syncKit},
      app::Application::Where{.dataFolder = *dataFolder,
                              .country = app::storeCountry(QLocale::system()),
                              .machineIdentity = platform::machineIdentity(*dataFolder),
                              .appVersion = DWB_VERSION});
  QObject::connect(&instance, &app::SingleInstance::showRequested, &application, &app::Application::reopen);
  app::watchQuitSignals([] { QApplication::quit(); }, &application);

  // The launch runs once the event loop turns, as after "finished launching".
  QMetaObject::invokeMethod(&application, &app::Application::launch, Qt::QueuedConnection);
  return QApplication::exec();
}
