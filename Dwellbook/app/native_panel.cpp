/*
 * Ties the panel core to the user's settings and the menus' commands. appear() reads the stored
 * device, mode and grouping, starts the core, dispatches them, and installs the core's refresh and
 * historyChanged as the kit's and cloud's callbacks. Each view model change runs viewModelChanged,
 * which compares against the last choices seen and writes only those that changed. An export
 * command sets the host's file flag before dispatching CopyJson.
 */
#include "Dwellbook/app/native_panel.h"

#include <QGuiApplication>
#include <QVariantMap>
#include <QWindow>

#include "Dwellbook/app/commands.h"
#include "Dwellbook/app/mac_host.h"
#include "Dwellbook/platform/settings.h"
#include "Dwellbook/platform/settings_keys.h"
#include "Panel/core/panel_core.h"

namespace dwellbook::app {

namespace keys = platform::keys;

namespace {

struct Choices {
  std::optional<QString> device;
  std::optional<QString> mode;
  std::optional<bool> showGroups;
};

Choices choicesOf(const panel::PanelCore& core) {
  const auto vm = core.vm();
  if (!vm) return {};
  return {vm->device, vm->mode, vm->showGroups};
}

}  // namespace

// Seeded from the view model present now, so a choice already showing is not written back on the
// next change signal.
NativePanel::NativePanel(Services services, QObject* parent) : QObject(parent), services_(std::move(services)) {
  const Choices now = choicesOf(services_.core);
  device_ = now.device;
  mode_ = now.mode;
  showGroups_ = now.showGroups;
  connect(&services_.core, &panel::PanelCore::vmChanged, this, &NativePanel::viewModelChanged);
  connect(&services_.commands, &CommandCenter::exportRequested, this, &NativePanel::exportRequested);
  connect(&services_.commands, &CommandCenter::categoriesRequested, this,
          [this] { services_.core.dispatch(QStringLiteral("OpenCategories")); });
  // Any window of the application becoming active (the panel, a save
  // dialog, an alert) may follow a change of the setup facts.
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    // When the application loses focus to another one, the window is null and no recheck runs.
    connect(gui, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
      if (window != nullptr) services_.core.recheck();
    });
  }
}

void NativePanel::appear() {
  panel::PanelCore& core = services_.core;
  platform::Settings& settings = services_.settings;
  // Read before the start: what the start publishes is no choice of the user.
  const QString device = settings.text(keys::kPanelDevice).value_or(QStringLiteral("all"));
  const QString mode = settings.text(keys::kPanelMode).value_or(QStringLiteral("day"));
  const bool showGroups = settings.flag(keys::kPanelShowGroups);
  // One turn: the core renders once, after the last of these.
  core.start();
  core.dispatch(QVariantMap{{"SetDevice", device}});
  core.dispatch(QVariantMap{{"SetMode", mode}});
  if (showGroups) core.dispatch(QVariantMap{{"SetShowGroups", true}});
  if (services_.setOnChange) services_.setOnChange([&core] { core.refresh(); });
  if (services_.setOnRestore) services_.setOnRestore([&core] { core.historyChanged(); });
}

void NativePanel::viewModelChanged() {
  const Choices now = choicesOf(services_.core);
  platform::Settings& settings = services_.settings;
  if (now.device != device_) {
    device_ = now.device;
    // A view model that goes away clears the remembered value but writes nothing, so the setting
    // keeps its last stored value.
    if (device_) settings.setValue(keys::kPanelDevice, *device_);
  }
  if (now.mode != mode_) {
    mode_ = now.mode;
    if (mode_) settings.setValue(keys::kPanelMode, *mode_);
  }
  if (now.showGroups != showGroups_) {
    showGroups_ = now.showGroups;
    // This tests that a value is present, not its truth, so false is stored as well as true.
    if (showGroups_) settings.setValue(keys::kPanelShowGroups, *showGroups_);
  }
}

void NativePanel::exportRequested(const QString& target) {
  // Set before the dispatch so the copy that CopyJson leads to sees it; any target but "file"
  // leaves the flag false, meaning the clipboard.
  services_.host.setExportToFile(target == QLatin1String("file"));
  services_.core.dispatch(QStringLiteral("CopyJson"));
}

}  // namespace dwellbook::app
