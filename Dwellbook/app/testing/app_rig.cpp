/*
 * Builds a whole Application over fakes for tests. ScriptedCore answers each event the panel
 * sends: it logs the event and updates its device, mode and grouping from it. It then replies with
 * a render effect and a dashboard view that carries those values, or with a clipboard effect for
 * "CopyJson". AppRig hands its fakes to the Application through Machine. Its destructor destroys
 * the app first and then runs queued main-thread work while the fakes still exist.
 */
#include "Dwellbook/app/testing/app_rig.h"

#include <QWidget>
#include <gtest/gtest.h>

#include "Dwellbook/app/panel_window.h"
#include "Dwellbook/platform/testing/memory_settings_store.h"
#include "Panel/core/panel_core.h"
#include "Panel/testing/qt_support.h"
#include "Panel/testing/view_fixture.h"
#include "util/json.h"

namespace dwellbook::app::testing {

namespace {

std::string textOf(const util::json::Value* v, std::string fallback) {
  // A missing or non-string value keeps the fallback, so an event without that key leaves the
  // current value.
  return v && v->is_string() ? v->as_string() : fallback;
}

}  // namespace

ScriptedCore::ScriptedCore(EventLog& log) : log_(log) {
  onSend = [this](std::string_view event) -> std::optional<std::string> {
    log_.add("core " + std::string(event));
    // follow runs before the view is built, so the reply already shows the event:
    // {"SetMode":"week"} yields mode "week".
    follow(event);
    // The comparison is on the raw JSON text, so only exactly "\"CopyJson\"" matches; that reply
    // leaves viewReply unchanged.
    if (event == "\"CopyJson\"") {
      return panel::testing::effects(
          {panel::testing::clipboard(2, util::json::write(util::json::Object{{"text", kCopiedText}}))});
    }
    util::json::Value view = panel::testing::dashboardView();
    auto& root = view.as_object();
    root.insert_or_assign("device", device_);
    root.insert_or_assign("mode", mode_);
    root.insert_or_assign("showGroups", showGroups_);
    // Every event other than CopyJson replaces viewReply with the current dashboard.
    viewReply = panel::testing::viewReply(util::json::write(view));
    return panel::testing::effects({panel::testing::render(1)});
  };
}

void ScriptedCore::follow(std::string_view eventJson) {
  const auto event = util::json::parse(eventJson);
  // Events that are not objects, such as "\"Refresh\"", change nothing.
  if (!event || !event->is_object()) return;
  device_ = textOf(event->find("SetDevice"), device_);
  mode_ = textOf(event->find("SetMode"), mode_);
  // Only a boolean SetShowGroups changes the grouping.
  if (const util::json::Value* groups = event->find("SetShowGroups"); groups && groups->is_bool()) {
    showGroups_ = groups->as_bool();
  }
}

std::vector<std::string> ScriptedCore::takeEvents() {
  // taken_ marks how far earlier calls have read: with 5 events sent and taken_ at 3, this returns
  // the last 2 and sets taken_ to 5.
  std::vector<std::string> out(sent.begin() + static_cast<std::ptrdiff_t>(taken_), sent.end());
  taken_ = sent.size();
  return out;
}

// An empty settingsFile gives settings in memory; otherwise the settings are backed by that INI
// file.
AppRig::AppRig(Options options)
    : settings(options.settingsFile.isEmpty()
                   ? platform::testing::memorySettings()
                   : std::make_unique<platform::Settings>(
                         std::make_unique<platform::QSettingsStore>(options.settingsFile))) {
  Application::Machine machine{
      .clock = clock,
      .settings = *settings,
      .log = log,
      .kit = kit,
      .bridge = core,
      .loginItem = loginItem,
      .desktop = desktop,
      .updater = updater,
      .saveDialog = dialog,
      .alerts = alerts,
      .commandRunner = runner,
      .cloudDatabase = cloudDatabase,
      .syncKit = syncKit,
      .makeWebServer = [this](server::Hooks) -> std::unique_ptr<WebServer> {
        // Every web server the app creates is a fake that logs to the rig's events; the hooks are
        // ignored.
        return std::make_unique<FakeWebServer>(events);
      },
      .trayAvailable = [available = options.trayAvailable] { return available; },
      .connectAlerts = &connectAlerts,
      .launcher = &launcher,
      .connectOptions =
          [this] {
            return connect::ClaudeConnect::Options{
                .extension = {.server = tmp.path() / "bin" / "dwb-mcp",
                              .tempRoot = tmp.path(),
                              .version = "1.0",
                              .productWebPage = "https://dwellbook.example",
                              .iconPng = {}},
                .downloadPage = QUrl(QStringLiteral("https://host.example/download")),
                .applicationDirs = {}};
          },
  };
  if (!options.realRootView) {
    // Unless realRootView is set, the panel's root is a plain widget.
    machine.makeRootView = [](panel::PanelCore&, QWidget* parent) { return new QWidget(parent); };
  }
  app = std::make_unique<Application>(std::move(machine),
                                      Application::Where{.dataFolder = tmp.path() / "data",
                                                         .country = "us",
                                                         .machineIdentity = "this-machine",
                                                         .appVersion = "1.0"});
}

AppRig::~AppRig() {
  // The app goes first so that work it queues while shutting down can run in drain while the fakes
  // still exist.
  app.reset();
  drain();
}

void AppRig::launch() {
  app->launch();
  // EXPECT rather than ASSERT: a time-out records a failure, but the test goes on.
  EXPECT_TRUE(spinUntil([&] { return app->panelCore().hasViewModel() && kit.finishedCollects() >= 1; }));
}

bool AppRig::spinUntil(const std::function<bool()>& done) { return panel::testing::spinUntil(done); }

void AppRig::drain() { panel::testing::drainEvents(); }

std::vector<std::string> AppRig::errors() const { return log.messages(platform::LogLevel::kError); }

}  // namespace dwellbook::app::testing
