// An application over fakes for tests: a manual clock, settings in memory, a
// recording log, a scripted kit, a scripted core that renders a month's
// dashboard and follows SetDevice, SetMode and SetShowGroups, the cloud over
// a record folder that is not set (not signed in), and fakes of the desktop.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "Dwellbook/app/application.h"
#include "Dwellbook/app/testing/fakes.h"
#include "Dwellbook/cloud/folder_database.h"
#include "Dwellbook/cloud/testing/fake_sync_kit.h"
#include "Dwellbook/connect/testing/recording_alerts.h"
#include "Dwellbook/platform/settings.h"
#include "Dwellbook/platform/testing/manual_clock.h"
#include "Dwellbook/platform/testing/recording_log.h"
#include "Panel/testing/fake_bridge.h"
#include "util/testing/temp_dir.h"

namespace dwellbook::app::testing {

// The core as the panel sees it: every event renders; the view is a month's
// dashboard whose device, mode and grouping follow the events; "CopyJson"
// asks for the clipboard with kCopiedText. Each event is also logged as
// "core <event>".
class ScriptedCore final : public panel::testing::FakeBridge {
 public:
  static constexpr char kCopiedText[] = R"({"dashboard":"copied"})";
  explicit ScriptedCore(EventLog& log);
  // The events sent, as their JSON texts ("\"Refresh\"", {"SetMode":"week"}).
  const std::vector<std::string>& events() const { return sent; }
  // The events sent since the last call.
  std::vector<std::string> takeEvents();

 private:
  void follow(std::string_view eventJson);
  EventLog& log_;
  std::size_t taken_ = 0;
  std::string device_ = "all";
  std::string mode_ = "month";
  bool showGroups_ = false;
};

struct AppRig {
  struct Options {
    bool trayAvailable = false;
    bool realRootView = false;  // the panel's QML root instead of a plain widget
    QString settingsFile = {};  // settings in this INI file; empty: in memory
  };

  EventLog events;
  util::testing::TempDir tmp;
  platform::testing::ManualClock clock;
  std::unique_ptr<platform::Settings> settings;
  platform::testing::RecordingLogSink log;
  FakeKitCalls kit{events};
  std::shared_ptr<ScriptedCore> core = std::make_shared<ScriptedCore>(events);
  FakeLoginItem loginItem{events};
  FakeDesktop desktop{events};
  FakeUpdater updater{events};
  FakeSaveDialog dialog{events};
  FakeAlerts alerts{events};
  FakeCommandRunner runner{events};
  cloud::FolderDatabase cloudDatabase{{}};
  cloud::testing::FakeSyncKit syncKit;
  // "Connect to Claude…": no host is installed, and dwb-mcp would be in
  // tmp/bin; pages opened in the browser are recorded.
  connect::testing::RecordingAlerts connectAlerts;
  connect::testing::RecordingLauncher launcher;
  std::unique_ptr<Application> app;

  explicit AppRig(Options options);
  AppRig() : AppRig(Options{}) {}
  ~AppRig();

  // Launches and waits until the panel holds a view model and the first
  // collect tick ran.
  void launch();
  // Runs queued main-thread work until `done` holds; false after 10 s.
  bool spinUntil(const std::function<bool()>& done);
  // Runs what is queued on the main thread now (a few rounds deep).
  void drain();
  std::vector<std::string> errors() const;  // error-level log messages
};

}  // namespace dwellbook::app::testing
