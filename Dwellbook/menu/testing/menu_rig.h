// An options menu over settings in memory whose actions are recorded, and
// its two copies as a test sees them: the tray's QMenu and the panel's QML
// options button in an offscreen window.
#pragma once

#include <QMenu>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>
#include <string>
#include <vector>

#include "Dwellbook/menu/options_menu.h"
#include "Dwellbook/menu/options_menu_section.h"
#include "Dwellbook/platform/settings.h"

namespace dwellbook::menu::testing {

// What one row of a copy shows.
struct RowView {
  QString text;
  bool separator = false;
  bool checkable = false;
  bool checked = false;
  bool enabled = false;
  friend bool operator==(const RowView&, const RowView&) = default;
};
std::ostream& operator<<(std::ostream& out, const RowView& row);

// What the actions show, separators as RowView's dividers.
std::vector<RowView> rowsOf(const QList<QAction*>& actions);
// What a QML Menu of the options shows (OptionsButton's `menu`): each row's
// text as its label item, a plain text, shows it.
std::vector<RowView> rowsOfPopup(QObject* popup);

struct MenuRig {
  std::unique_ptr<platform::Settings> settings;
  bool loginEnabled = false;       // what the login item reports
  std::vector<std::string> calls;  // "showPanel", "postExport file", "setDockIcon false", ...
  std::unique_ptr<OptionsMenu> menu;

  // Settings with the launch's defaults registered; the model made over them.
  explicit MenuRig(bool loginEnabled = false);
  // Takes the calls recorded so far.
  std::vector<std::string> takeCalls();
};

// The tray's copy: a QMenu with "Open Dwellbook", a divider, the options, a
// divider and "Quit Dwellbook".
struct TrayCopy {
  QMenu menu;
  QAction* open;
  QAction* quit;
  std::unique_ptr<OptionsMenuSection> section;

  explicit TrayCopy(OptionsMenu& model);
  void show();
  // The options' rows (the section's actions).
  std::vector<RowView> rows() const;
  // Clicks the section's action at `row`, as the user would.
  void click(int row);
};

// The panel's copy: OptionsButton.qml in an offscreen window.
struct PanelCopy {
  QQmlEngine engine;
  QQuickWindow window;
  std::unique_ptr<QQuickItem> button;

  explicit PanelCopy(OptionsMenu& model);
  // Drops the scene before the window and runs the deletions it leaves.
  ~PanelCopy();
  // Clicks the button and waits for the menu to open.
  bool open();
  QObject* popup() const;
  std::vector<RowView> rows() const;
  // Clicks the menu's row, as the user would.
  void click(int row);
};

}  // namespace dwellbook::menu::testing
