// Dwellbook: the desktop application. Collects screen time every minute into
// the history in the data folder it shares with dwb-mcp, and shows it in the
// panel window and from the tray.
//
//   Dwellbook [--replace]
//
// A second launch over the same data folder asks the running application to
// show its window and ends; one that finds the folder held by an instance it
// cannot ask refuses to run. --replace (a relaunch) waits for the running one
// to end first (as a launch does that finds it quitting), and refuses too,
// in a message box, when it has not ended within a minute.
//
// Qt's own options (-platform, -style, …) are Qt's; files or addresses a
// desktop may pass are ignored; any other option is refused (status 2).
#include <QApplication>
#include <QLocale>

#include "Dwellbook/app/application.h"
#include "Dwellbook/app/desktop_services.h"
#include "Dwellbook/app/kit_calls.h"
#include "Dwellbook/app/launch_claim.h"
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
#include "util/command_line.h"

#ifndef DWB_VERSION
#define DWB_VERSION "0"
#endif

namespace {

const util::command_line::Program kProgram{
    .name = "Dwellbook",
    .forms = {"[--replace]"},
    .about = "The desktop application: collects screen time every minute into the history in its data\n"
             "folder ($DWB_DATA_DIR, else below $HOME) and shows it in the panel window and from the\n"
             "tray. A second launch over the same data folder shows the running one's window and ends.\n"
             "Qt's own options (-platform, -style, …) are taken as Qt takes them; files or addresses\n"
             "given are ignored.",
    .options = {{.name = "--replace",
                 .help = "wait (at most a minute) for the running application to end, then take its place"}},
    .extra_arguments = util::command_line::Unknown::kIgnore,
};

}  // namespace

int main(int argc, char** argv) {
  using namespace dwellbook;
  // Help is printed before Qt starts: it needs no display. Anything else on
  // the line waits until the application object has taken Qt's options.
  if (const auto asked = util::command_line::parse(kProgram, argc, argv);
      !asked && asked.error().kind == util::command_line::Stop::Kind::kHelp) {
    return util::command_line::report(kProgram, asked.error());
  }
  app::blockQuitSignals();
  platform::StderrLogSink logSink;
  const platform::Logger log(logSink, "panel");
  // Qt's own messages too, from the start (the panel's QML and core log through Qt).
  const platform::QtMessageRoute qtMessages(logSink, "panel");

  QApplication qapp(argc, argv);
  // What Qt left of the command line is the application's.
  const auto args = util::command_line::parse(kProgram, argc, argv);
  if (!args) return util::command_line::report(kProgram, args.error());
  QApplication::setOrganizationName(QStringLiteral("Dwellbook"));
  QApplication::setApplicationName(QStringLiteral("Dwellbook"));
  QApplication::setApplicationVersion(QStringLiteral(DWB_VERSION));
  QApplication::setQuitOnLastWindowClosed(false);  // closing the window keeps the application
  QApplication::setWindowIcon(app::applicationIcon());
  QGuiApplication::setDesktopFileName(QStringLiteral("dwellbook"));  // the installed entry, for the taskbar's icon
  const bool replace = args->has("--replace");

  const auto dataFolder = dwbkit::default_data_dir();
  if (!dataFolder) {
    log.error("data folder: " + dataFolder.error());
    return 1;
  }
  if (dataFolder->empty()) {
    log.error("data folder: DWB_DATA_DIR is set but empty: name the data folder, or unset it for the default");
    return 2;
  }

  // The folder holds the instance's lock, so it is made first; a folder that
  // cannot be made is the kit's to report (every tick, in the panel).
  if (const auto made = dwbkit::create_data_dir(*dataFolder); !made) log.error("data folder: " + made.error());
  const auto socket = app::SingleInstance::socketName(*dataFolder);
  if (!socket) log.error("launch: " + socket.error());
  app::SingleInstance instance(*dataFolder, socket.value_or(QString()));
  app::MessageAlerts alerts;
  if (const std::optional<int> status = app::claimOrEnd(instance, replace, alerts, log)) {
    // A refusal the person is shown ends once its box is closed (or on SIGTERM).
    if (!QApplication::topLevelWindows().isEmpty()) {
      QApplication::setQuitOnLastWindowClosed(true);
      app::watchQuitSignals([] { QApplication::quit(); }, &instance);
      QApplication::exec();
    }
    return *status;
  }

  platform::SystemClock clock;
  auto settingsStore = std::make_unique<platform::QSettingsStore>();
  platform::QSettingsStore& settingsFile = *settingsStore;
  platform::Settings settings(std::move(settingsStore));
  app::DwbKitCalls kit;
  app::XdgAutostart loginItem(app::autostartFolder(), QApplication::applicationFilePath().toStdString());
  if (const auto followed = loginItem.followProgram(); !followed) log.error("login item: " + followed.error());
  app::QtDesktop desktop(log, {QStringLiteral("--replace")});
  app::LoggingUpdater updater(log);
  app::FileSaveDialog saveDialog;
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
  const int status = QApplication::exec();

  // Quitting. A launch from now on (the relaunch above all) waits for this
  // process to end. The settings are on disk before anything may wait, and
  // the waiting is bounded: the window goes (its frame saved, which a trim
  // under way may delay), then the parts in order.
  instance.leave();
  settingsFile.sync();
  app::endProcessAfter(app::kQuitBound, status);
  application.stop();
  settingsFile.sync();
  return status;
}
