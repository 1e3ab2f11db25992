// NativePanel: what the panel window adds around the panel core while the
// window's content lives. When the window is shown it starts the core (its
// Start goes out once per process) with the user's remembered device,
// period and grouping, and hooks the kit's "new data" and the cloud's
// "restored" signals to the core; it keeps those three choices in the
// settings as the user changes them; and it answers the menus' commands.
//
// Main thread. A new one is made for each new window; the hooks it sets call
// the process's one panel core, so they outlive it.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace panel {
class PanelCore;
}
namespace dwellbook::platform {
class Settings;
}

namespace dwellbook::app {

class CommandCenter;
class MacHost;

class NativePanel final : public QObject {
  Q_OBJECT
 public:
  struct Services {
    panel::PanelCore& core;
    platform::Settings& settings;
    MacHost& host;
    CommandCenter& commands;
    // Installs the panel's refresh as the kit's "new data" callback.
    std::function<void(std::function<void()>)> setOnChange;
    // Installs the panel's "history changed" as the cloud's restore callback.
    std::function<void(std::function<void()>)> setOnRestore;
  };

  explicit NativePanel(Services services, QObject* parent = nullptr);

  // The window's content is being made: start the core and send the
  // remembered choices (SetDevice, SetMode, and SetShowGroups only when
  // true), all in this turn, so the first view model shows them.
  void appear();

  panel::PanelCore& core() const { return services_.core; }

 private:
  void viewModelChanged();
  void exportRequested(const QString& target);

  Services services_;
  // The last values seen of the view model's device, mode and grouping; a
  // change to a value is stored, the first value and "no view model" are not.
  std::optional<QString> device_;
  std::optional<QString> mode_;
  std::optional<bool> showGroups_;
};

}  // namespace dwellbook::app
