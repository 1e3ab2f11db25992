/*
 * Builds menus as plain value lists and turns them into Qt actions. fillMenu connects each
 * action's triggered signal to `run` with the item's command, using the menu as the context
 * object, so each connection ends with its menu.
 */
#include "Dwellbook/app/commands.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace dwellbook::app {

namespace {

MenuItem action(const char* title, Command command, QKeySequence shortcut = {}) {
  return MenuItem{MenuItem::Kind::Action, QString::fromUtf8(title), std::move(shortcut), command};
}

// A divider carries OpenPanel only to fill the field; fillMenu never reads a divider's command.
MenuItem divider() { return MenuItem{MenuItem::Kind::Divider, {}, {}, Command::OpenPanel}; }

// One shortcut object serves both the tray's and the menu bar's Quit items.
const QKeySequence kQuit(Qt::CTRL | Qt::Key_Q);

}  // namespace

std::vector<MenuItem> optionsMenuItems() { return {}; }

std::vector<MenuItem> trayMenuItems(const std::vector<MenuItem>& options) {
  // With an empty options list this gives Open, divider, divider, Quit: two dividers in a row, the
  // last of which the application uses as its anchor.
  std::vector<MenuItem> items{action("Open Dwellbook", Command::OpenPanel), divider()};
  items.insert(items.end(), options.begin(), options.end());
  items.push_back(divider());
  items.push_back(action("Quit Dwellbook", Command::Quit, kQuit));
  return items;
}

std::vector<Menu> menuBarMenus() {
  return {
      Menu{QStringLiteral("Dwellbook"),
           {action("Check for Updates…", Command::CheckForUpdates), divider(),
            action("Quit Dwellbook", Command::Quit, kQuit)}},
      Menu{QStringLiteral("Export"),
           {action("Export JSON…", Command::ExportJson, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)),
            action("Copy JSON", Command::CopyJson, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)), divider(),
            action("Export Full History…", Command::ExportFullHistory)}},
  };
}

void fillMenu(QMenu& menu, const std::vector<MenuItem>& items, const std::function<void(Command)>& run) {
  for (const MenuItem& item : items) {
    if (item.kind == MenuItem::Kind::Divider) {
      menu.addSeparator();
      continue;
    }
    QAction* a = menu.addAction(item.title);
    if (!item.shortcut.isEmpty()) a->setShortcut(item.shortcut);
    // `run` is copied into the lambda, so the action still works after the caller's function
    // object is gone.
    QObject::connect(a, &QAction::triggered, &menu, [run, command = item.command] { run(command); });
  }
}

void fillMenuBar(QMenuBar& bar, const std::vector<Menu>& menus, const std::function<void(Command)>& run) {
  for (const Menu& m : menus) fillMenu(*bar.addMenu(m.title), m.items, run);
}

}  // namespace dwellbook::app
