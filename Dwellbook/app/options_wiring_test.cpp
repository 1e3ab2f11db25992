// The options menu in the application: its copies in the tray and on the
// panel window, and its items reaching the parts they drive.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWidget>

#include "Dwellbook/app/panel_window.h"
#include "Dwellbook/app/testing/app_rig.h"
#include "Dwellbook/app/tray.h"
#include "Dwellbook/cloud/cloud_writer.h"
#include "Dwellbook/menu/options_menu.h"
#include "Dwellbook/menu/testing/menu_rig.h"
#include "Dwellbook/platform/settings_keys.h"

namespace dwellbook::app {
namespace {

namespace keys = platform::keys;
using menu::ItemId;
using menu::testing::RowView;
using testing::AppRig;

// The item named `name` drawn inside `item`.
QQuickItem* drawnIn(QQuickItem* item, const QString& name) {
  if (item == nullptr || item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems())
    if (QQuickItem* found = drawnIn(child, name)) return found;
  return nullptr;
}

// The options button on the panel window's root view, where the screen's
// header placed it once the screen showed.
QQuickItem* optionsButton(AppRig& rig) {
  auto* view = qobject_cast<QQuickWidget*>(rig.app->window().window()->centralWidget());
  if (!view || !view->rootObject()) return nullptr;
  QQuickItem* button = nullptr;
  rig.spinUntil([&] { return (button = drawnIn(view->rootObject(), QStringLiteral("optionsButton"))) != nullptr; });
  return button;
}

TEST(OptionsWiring, TheTrayAndThePanelWindowShowTheOneList) {
  AppRig rig({.trayAvailable = true, .realRootView = true});
  rig.launch();
  menu::OptionsMenu& options = *rig.app->options();

  // The tray: its own items around the options.
  const QList<QAction*> actions = rig.app->tray()->menu()->actions();
  ASSERT_EQ(actions.size(), options.rowCount() + 4);
  EXPECT_EQ(actions.front()->text(), "Open Dwellbook");
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
  EXPECT_EQ(actions.back()->text(), "Quit Dwellbook");
  const std::vector<RowView> tray = menu::testing::rowsOf(actions.mid(2, options.rowCount()));
  EXPECT_EQ(tray.front().text, "Change Category…");
  EXPECT_EQ(tray.back().text, "iCloud: waiting for the first upload");

  // The panel window's button lists the same rows.
  QQuickItem* button = optionsButton(rig);
  ASSERT_NE(button, nullptr);
  QObject* popup = button->property("menu").value<QObject*>();
  QMetaObject::invokeMethod(popup, "open");
  EXPECT_EQ(menu::testing::rowsOfPopup(popup), tray);
  QMetaObject::invokeMethod(popup, "close");
  EXPECT_EQ(options.statusLine(), rig.app->cloud().statusLine());
}

TEST(OptionsWiring, ItemsReachTheApplication) {
  AppRig rig;
  rig.launch();
  menu::OptionsMenu& options = *rig.app->options();
  rig.events.clear();

  options.trigger(options.row(ItemId::OpenInBrowser));
  EXPECT_TRUE(rig.settings->flag(keys::kBrowserAccess));
  ASSERT_EQ(rig.launcher.opened.size(), 1u);
  EXPECT_EQ(rig.launcher.opened.front(), QUrl("http://localhost:5617/"));
  options.setChecked(options.row(ItemId::BrowserAccess), false);
  EXPECT_EQ(rig.events.matching("server."), (std::vector<std::string>{"server.start", "server.stop"}));

  const bool login = options.switchedOn(ItemId::OpenAtLogin);
  options.setChecked(options.row(ItemId::OpenAtLogin), !login);
  EXPECT_EQ(rig.events.matching("login."), std::vector<std::string>{login ? "login.off" : "login.on"});

  // Copy JSON goes to the open panel, Change Category… after the window.
  options.trigger(options.row(ItemId::CopyJson));
  options.trigger(options.row(ItemId::ChangeCategory));
  ASSERT_TRUE(rig.spinUntil([&] {
    const auto& sent = rig.core->events();
    return std::find(sent.begin(), sent.end(), "\"OpenCategories\"") != sent.end();
  }));
  const std::vector<std::string> sent = rig.core->takeEvents();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "\"CopyJson\""), sent.end());

  // No host here: the first alert of "Connect to Claude…".
  options.trigger(options.row(ItemId::ConnectToClaude));
  ASSERT_EQ(rig.connectAlerts.shown.size(), 1u);
  EXPECT_EQ(rig.connectAlerts.shown.front().message, "Claude for Mac isn't installed");
}

}  // namespace
}  // namespace dwellbook::app
