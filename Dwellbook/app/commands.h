// The application's commands and the menus that offer them. Every menu is
// built from a list of plain items (menu_items below), so the tray menu, the
// window's menu bar and, later, the panel's options button show one list
// each and a new item is added in one place.
//
// Commands for the panel travel as signals of the CommandCenter: a panel
// window that is open receives them, and with no window open nobody does.
#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QMenu;
class QMenuBar;

namespace dwellbook::app {

enum class Command {
  OpenPanel,          // show the panel window
  ExportJson,         // the dashboard's JSON to a file
  CopyJson,           // the dashboard's JSON to the clipboard
  ExportFullHistory,  // the whole history to a file
  CheckForUpdates,
  Quit,
};

struct MenuItem {
  enum class Kind { Action, Divider };
  Kind kind = Kind::Action;
  QString title;
  QKeySequence shortcut;  // empty: none
  Command command = Command::OpenPanel;
  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

struct Menu {
  QString title;
  std::vector<MenuItem> items;
  friend bool operator==(const Menu&, const Menu&) = default;
};

// Items of the tray menu between its dividers. Empty: the options menu
// (Dwellbook/menu) fills that place with a section of its own, which
// follows its settings and status line; the application inserts it.
std::vector<MenuItem> optionsMenuItems();

// The tray menu: "Open Dwellbook", a divider, the options, a divider, "Quit
// Dwellbook" (Ctrl+Q).
std::vector<MenuItem> trayMenuItems(const std::vector<MenuItem>& options);

// The panel window's menu bar: "Dwellbook" ("Check for Updates…", "Quit
// Dwellbook" Ctrl+Q) and "Export" ("Export JSON…" Ctrl+Shift+E, "Copy JSON"
// Ctrl+Shift+C, a divider, "Export Full History…").
std::vector<Menu> menuBarMenus();

// Adds the items to `menu`, each action running `run` with its command.
void fillMenu(QMenu& menu, const std::vector<MenuItem>& items, const std::function<void(Command)>& run);
void fillMenuBar(QMenuBar& bar, const std::vector<Menu>& menus, const std::function<void(Command)>& run);

// The commands that go to an open panel.
class CommandCenter final : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // "file" (export to a file) or "copy" (to the clipboard).
  void postExport(const QString& target) { emit exportRequested(target); }
  void postCategories() { emit categoriesRequested(); }

 signals:
  void exportRequested(const QString& target);
  void categoriesRequested();
};

}  // namespace dwellbook::app
