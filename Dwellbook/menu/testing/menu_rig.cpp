/*
 * Test helpers for the options menu. MenuRig builds an OptionsMenu over in-memory settings whose
 * actions only record their names in `calls`. TrayCopy and PanelCopy host the two copies, a QMenu
 * filled by an OptionsMenuSection and the QML options button in its own window, and read their
 * rows back as RowView values. This lets a test compare both copies against one expected list and
 * click rows where a user would.
 */
#include "Dwellbook/menu/testing/menu_rig.h"

#include <QSignalSpy>
#include <QTest>
#include <ostream>

#include "Dwellbook/menu/options_button.h"
#include "Dwellbook/platform/settings_keys.h"
#include "Dwellbook/platform/testing/memory_settings_store.h"
#include "Panel/testing/qt_support.h"

namespace dwellbook::menu::testing {

namespace keys = platform::keys;

// Gives gtest a readable row in failure messages, e.g. "{Show in Dock switch on}".
std::ostream& operator<<(std::ostream& out, const RowView& row) {
  return out << "{" << row.text.toStdString() << (row.separator ? " ---" : "") << (row.checkable ? " switch" : "")
             << (row.checked ? " on" : "") << (row.enabled ? "" : " disabled") << "}";
}

std::vector<RowView> rowsOf(const QList<QAction*>& actions) {
  std::vector<RowView> rows;
  for (const QAction* action : actions) {
    const bool separator = action->isSeparator();
    // A separator gets empty text and counts as disabled, so a divider compares equal to divider()
    // whatever the action reports.
    rows.push_back({separator ? QString() : action->text(), separator, action->isCheckable(), action->isChecked(),
                    !separator && action->isEnabled()});
  }
  return rows;
}

std::vector<RowView> rowsOfPopup(QObject* popup) {
  std::vector<RowView> rows;
  // A missing popup reads as no rows at all.
  const int count = popup ? popup->property("count").toInt() : 0;
  for (int i = 0; i < count; ++i) {
    QQuickItem* item = nullptr;
    QMetaObject::invokeMethod(popup, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
    if (!item) continue;
    const bool separator = item->property("separator").toBool();
    // The text the row shows: its label item's, when that is a plain text
    // (a style's label would read "&" as a mnemonic).
    const auto* label = item->property("contentItem").value<QQuickItem*>();
    const QString shown = label && label->inherits("QQuickText") ? label->property("text").toString()
                                                                 : QStringLiteral("<not a plain text>");
    rows.push_back({separator ? QString() : shown, separator,
                    item->property("checkable").toBool(), item->property("checked").toBool(),
                    item->property("enabled").toBool()});
  }
  return rows;
}

// The same defaults the header lists for the application, so defaultRows matches a fresh rig.
MenuRig::MenuRig(bool login) : settings(platform::testing::memorySettings()), loginEnabled(login) {
  settings->registerDefaults(
      {{keys::kShowMenuBarIcon, true}, {keys::kShowDockIcon, true}, {keys::kBrowserAccess, false}});
  // record("x") gives an action that appends "x"; recordFlag appends the value, so
  // setDockIcon(false) records "setDockIcon false".
  auto record = [this](std::string call) { return [this, call] { calls.push_back(call); }; };
  auto recordFlag = [this](std::string call) {
    return [this, call](bool on) { calls.push_back(call + (on ? " true" : " false")); };
  };
  OptionsActions actions{
      .showPanel = record("showPanel"),
      .openCategories = record("openCategories"),
      .postExport = [this](const QString& target) { calls.push_back("postExport " + target.toStdString()); },
      .exportFullHistory = record("exportFullHistory"),
      .connectToClaude = record("connectToClaude"),
      .setDockIcon = recordFlag("setDockIcon"),
      .setLoginItem = recordFlag("setLoginItem"),
      .loginItemEnabled = [this] { return loginEnabled; },
      .startServer = record("startServer"),
      .stopServer = record("stopServer"),
      .openUrl = [this](const QUrl& url) { calls.push_back("openUrl " + url.toString().toStdString()); },
      .checkForUpdates = record("checkForUpdates"),
      .showAbout = record("showAbout"),
  };
  menu = std::make_unique<OptionsMenu>(*settings, std::move(actions));
}

// Returns the calls since the last take and empties the list, so each check sees only what
// happened after the previous one.
std::vector<std::string> MenuRig::takeCalls() { return std::exchange(calls, {}); }

// The menu ends up as Open, separator, the options, separator, Quit: the section inserts before
// the second separator, which makes four more actions than rows.
TrayCopy::TrayCopy(OptionsMenu& model) {
  open = menu.addAction(QStringLiteral("Open Dwellbook"));
  menu.addSeparator();
  QAction* after = menu.addSeparator();
  quit = menu.addAction(QStringLiteral("Quit Dwellbook"));
  section = std::make_unique<OptionsMenuSection>(menu, model, after);
}

void TrayCopy::show() {
  menu.popup(QPoint(0, 0));
  if (!QTest::qWaitForWindowExposed(&menu)) qWarning("the tray copy was not shown");
}

std::vector<RowView> TrayCopy::rows() const {
  QList<QAction*> actions;
  for (const QPointer<QAction>& action : section->actions()) actions << action.data();
  return rowsOf(actions);
}

void TrayCopy::click(int row) {
  QAction* action = section->actions().at(row);
  // Clicks the centre of the action's place in the menu, so the menu must already be shown.
  QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
}

PanelCopy::PanelCopy(OptionsMenu& model) {
  window.resize(420, 900);
  button.reset(createOptionsButton(engine, model, window.contentItem()));
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) qWarning("the panel copy was not shown");
}

PanelCopy::~PanelCopy() {
  // The button goes first and the deletions it queued are run now, while the window and engine
  // still exist.
  button.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QObject* PanelCopy::popup() const { return button ? button->property("menu").value<QObject*>() : nullptr; }

bool PanelCopy::open() {
  if (!button) return false;
  // The point (15, 13) in the button's own coordinates lies inside the button.
  QTest::mouseClick(&window, Qt::LeftButton, {}, button->mapToScene(QPointF(15, 13)).toPoint());
  // True only once the popup reports itself opened within the shared patience.
  return QTest::qWaitFor([this] { return popup()->property("opened").toBool(); }, panel::testing::kPatienceMs);
}

std::vector<RowView> PanelCopy::rows() const { return rowsOfPopup(popup()); }

void PanelCopy::click(int row) {
  QQuickItem* item = nullptr;
  QMetaObject::invokeMethod(popup(), "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, row));
  // A row with no item at this index is not clicked.
  if (!item) return;
  const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
}

}  // namespace dwellbook::menu::testing
