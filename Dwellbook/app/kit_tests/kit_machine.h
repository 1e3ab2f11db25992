// One machine over the real kit of this process, as the program builds it:
// the kit's calls, a core bridge, the process runner, the desktop and cloud
// sync over a record folder, with fakes only where a person would answer
// (dialogs, alerts) or the session would change (the login item, counted as
// on). The application is made last, so every service it is given exists.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "Dwellbook/app/application.h"
#include "Dwellbook/app/desktop_services.h"
#include "Dwellbook/app/kit_calls.h"
#include "Dwellbook/app/sync_restart.h"
#include "Dwellbook/app/testing/fakes.h"
#include "Dwellbook/app/updates.h"
#include "Dwellbook/cloud/folder_database.h"
#include "Dwellbook/cloud/sync_kit.h"
#include "Dwellbook/platform/testing/memory_settings_store.h"
#include "Dwellbook/platform/testing/recording_log.h"

namespace dwellbook::app::testing {

struct KitMachine {
  EventLog events;
  platform::Clock& clock;
  std::unique_ptr<platform::Settings> settings = platform::testing::memorySettings();
  platform::testing::RecordingLogSink log;
  DwbKitCalls kit;
  FakeLoginItem loginItem{events};
  QtDesktop desktop{platform::Logger(log, "panel"), {}};
  LoggingUpdater updater{platform::Logger(log, "panel")};
  FakeSaveDialog dialog{events};
  FakeAlerts alerts{events};
  ProcessRunner runner;
  cloud::FolderDatabase cloudDatabase{{}};
  cloud::DwbSyncKit syncKit;
  std::unique_ptr<Application> app;

  // `machineIdentity` tells two machines of one test apart; the record
  // folder follows the `cloud.folder` setting as in the program.
  KitMachine(platform::Clock& c, const std::filesystem::path& data, std::shared_ptr<panel::CoreBridge> bridge,
             std::string machineIdentity)
      : clock(c) {
    loginItem.enabled = true;
    cloud::followFolderSetting(*settings, cloudDatabase);
    app = std::make_unique<Application>(
        Application::Machine{.clock = clock,
                             .settings = *settings,
                             .log = log,
                             .kit = kit,
                             .bridge = std::move(bridge),
                             .loginItem = loginItem,
                             .desktop = desktop,
                             .updater = updater,
                             .saveDialog = dialog,
                             .alerts = alerts,
                             .commandRunner = runner,
                             .cloudDatabase = cloudDatabase,
                             .syncKit = syncKit,
                             .trayAvailable = [] { return false; }},
        Application::Where{.dataFolder = data,
                           .country = "us",
                           .machineIdentity = std::move(machineIdentity),
                           .appVersion = "1.0"});
  }
};

}  // namespace dwellbook::app::testing
