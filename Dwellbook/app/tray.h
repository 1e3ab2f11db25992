// The tray icon and its menu: how the application is reached while it has no
// window. Shown while "showMenuBarIcon" is on and the desktop has a tray;
// without a tray the window alone reaches the application, and the setting
// keeps its value for a desktop that has one.
#pragma once

#include <QIcon>
#include <QObject>
#include <functional>
#include <memory>

#include "Dwellbook/app/commands.h"

class QMenu;
class QSystemTrayIcon;

namespace dwellbook::platform {
class Settings;
}

namespace dwellbook::app {

// The application's icon: an hourglass from the panel's icon set, up to
// 512 pixels (the MCP host's extension tile).
QIcon applicationIcon();

class Tray final : public QObject {
  Q_OBJECT
 public:
  // `available` tells whether the desktop has a tray (none: ask Qt).
  Tray(platform::Settings& settings, std::function<void(Command)> run, std::function<bool()> available = {},
       QObject* parent = nullptr);
  ~Tray() override;

  // The icon is in the tray now.
  bool isShown() const;
  // The tray's menu, built from trayMenuItems().
  QMenu* menu() const { return menu_.get(); }

 private:
  void follow();

  platform::Settings& settings_;
  std::function<void(Command)> run_;
  std::function<bool()> available_;
  std::unique_ptr<QMenu> menu_;
  std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace dwellbook::app
