#include "Dwellbook/menu/options_menu.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <cstdlib>

#include "Dwellbook/cloud/testing/writer_rig.h"
#include "Dwellbook/menu/about_box.h"
#include "Dwellbook/menu/testing/menu_rig.h"
#include "Dwellbook/platform/settings_keys.h"
#include "Panel/testing/qt_support.h"

namespace dwellbook::menu {
namespace {

namespace keys = platform::keys;
using testing::MenuRig;
using testing::PanelCopy;
using testing::RowView;
using testing::TrayCopy;
using Calls = std::vector<std::string>;

RowView button(const char* text) { return {text, false, false, false, true}; }
RowView toggle(const char* text, bool on) { return {text, false, true, on, true}; }
RowView divider() { return {{}, true, false, false, false}; }
RowView line(const QString& text) { return {text, false, false, false, false}; }

// What both copies show with the launch's defaults and `status`.
std::vector<RowView> defaultRows(const QString& status, bool login = false) {
  return {button("Change Category…"),
          button("Export JSON…"),
          button("Copy JSON"),
          button("Export Full History…"),
          button("Connect to Claude…"),
          divider(),
          toggle("Show in Menu Bar", true),
          toggle("Show in Dock", true),
          toggle("Open at Login", login),
          divider(),
          toggle("Browser Access (localhost:5617)", false),
          button("Open in Browser"),
          divider(),
          button("Check for Updates…"),
          button("About Dwellbook"),
          line(status)};
}

TEST(OptionsItems, BrowserTitleAndAddress) {
  EXPECT_EQ(browserUrl(), QUrl("http://localhost:5617/"));
  EXPECT_EQ(browserAccessTitle(browserUrl()), "Browser Access (localhost:5617)");
  EXPECT_EQ(browserAccessTitle(QUrl("file:///x"), 8080), "Browser Access (localhost:8080)");
  EXPECT_EQ(browserAccessTitle(browserUrl(65535), 65535), "Browser Access (localhost:65535)");
}

TEST(OptionsMenu, ButtonsRunTheirActions) {
  struct Case {
    ItemId id;
    Calls calls;
  };
  const Case cases[] = {
      // The two that reach the panel show its window first.
      {ItemId::ChangeCategory, {"showPanel", "openCategories"}},
      {ItemId::ExportJson, {"showPanel", "postExport file"}},
      {ItemId::CopyJson, {"postExport copy"}},
      {ItemId::ExportFullHistory, {"exportFullHistory"}},
      {ItemId::ConnectToClaude, {"connectToClaude"}},
      {ItemId::OpenInBrowser, {"startServer", "openUrl http://localhost:5617/"}},
      {ItemId::CheckForUpdates, {"checkForUpdates"}},
      {ItemId::About, {"showAbout"}},
      // Rows that are no buttons do nothing when triggered.
      {ItemId::StatusLine, {}},
      {ItemId::ShowInDock, {}},
  };
  for (const Case& c : cases) {
    MenuRig rig;
    rig.menu->trigger(rig.menu->row(c.id));
    EXPECT_EQ(rig.takeCalls(), c.calls) << int(c.id);
  }
}

TEST(OptionsMenu, OpenInBrowserTurnsBrowserAccessOnForGood) {
  MenuRig rig;
  QSignalSpy changed(rig.menu.get(), &QAbstractItemModel::dataChanged);
  rig.menu->trigger(rig.menu->row(ItemId::OpenInBrowser));
  EXPECT_TRUE(rig.settings->contains(keys::kBrowserAccess));
  EXPECT_TRUE(rig.menu->switchedOn(ItemId::BrowserAccess));
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed.front().front().value<QModelIndex>().row(), rig.menu->row(ItemId::BrowserAccess));
  // Already on: only the page opens (the server's start does nothing then).
  rig.takeCalls();
  rig.menu->trigger(rig.menu->row(ItemId::OpenInBrowser));
  EXPECT_EQ(rig.takeCalls(), (Calls{"startServer", "openUrl http://localhost:5617/"}));
  EXPECT_EQ(changed.size(), 1);
}

TEST(OptionsMenu, SwitchesActOnlyWhenTheirValueChanges) {
  MenuRig rig;
  OptionsMenu& menu = *rig.menu;
  // The values they already have: nothing happens.
  for (const ItemId id : {ItemId::ShowInMenuBar, ItemId::ShowInDock, ItemId::OpenAtLogin, ItemId::BrowserAccess}) {
    menu.setChecked(menu.row(id), menu.switchedOn(id));
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(rig.takeCalls(), Calls{});

  menu.setChecked(menu.row(ItemId::BrowserAccess), true);
  menu.setChecked(menu.row(ItemId::BrowserAccess), false);
  EXPECT_EQ(rig.takeCalls(), (Calls{"startServer", "stopServer"}));

  menu.setChecked(menu.row(ItemId::OpenAtLogin), true);
  EXPECT_EQ(rig.takeCalls(), (Calls{"setLoginItem true"}));
  EXPECT_TRUE(menu.switchedOn(ItemId::OpenAtLogin));  // the user's choice stands, approved or not

  // The tray follows its setting by itself.
  menu.setChecked(menu.row(ItemId::ShowInMenuBar), false);
  EXPECT_FALSE(rig.settings->flag(keys::kShowMenuBarIcon));
  EXPECT_EQ(rig.takeCalls(), Calls{});

  // The Dock policy changes at once, the window comes in a later turn.
  menu.setChecked(menu.row(ItemId::ShowInDock), false);
  EXPECT_EQ(rig.takeCalls(), (Calls{"setDockIcon false"}));
  QCoreApplication::processEvents();
  EXPECT_EQ(rig.takeCalls(), (Calls{"showPanel"}));
  EXPECT_FALSE(rig.settings->flag(keys::kShowDockIcon));
}

TEST(OptionsMenu, RowsGiveTheirMarkAndHeight) {
  MenuRig rig;
  OptionsMenu& menu = *rig.menu;
  const auto mark = [&](ItemId id) {
    return menu.data(menu.index(menu.row(id)), OptionsMenu::CheckMarkRole).toString();
  };
  EXPECT_EQ(mark(ItemId::ShowInDock), QString::fromUtf16(u"\u2713"));  // a switch that is on
  EXPECT_EQ(mark(ItemId::BrowserAccess), "");                          // a switch that is off
  EXPECT_EQ(mark(ItemId::About), "");                                  // a button
  menu.setChecked(menu.row(ItemId::BrowserAccess), true);
  EXPECT_EQ(mark(ItemId::BrowserAccess), QString::fromUtf16(u"\u2713"));

  EXPECT_EQ(menu.rowHeight(menu.row(ItemId::Divider), 30), 9);
  EXPECT_EQ(menu.rowHeight(menu.row(ItemId::About), 30), 30);
  EXPECT_EQ(menu.rowHeight(-1, 30), 30);
  // From the text and its padding, a divider still thin.
  EXPECT_EQ(menu.rowHeight(menu.row(ItemId::About), 16.2, 6, 6), 28);
  EXPECT_EQ(menu.rowHeight(menu.row(ItemId::Divider), 16.2, 6, 6), 9);
}

TEST(OptionsMenu, TitlesOfSwitchesStandPastTheirMark) {
  struct Case {
    bool checkable;
    qreal mark, spacing, inset;
  };
  for (const Case& c : {Case{true, 20, 6, 26}, Case{false, 20, 6, 0}, Case{true, 0, 0, 0}}) {
    EXPECT_EQ(OptionsMenu::titleInset(c.checkable, c.mark, c.spacing), c.inset) << c.checkable << " " << c.mark;
  }
}

TEST(OptionsMenu, TheLoginSwitchIsReadWhenACopyOpens) {
  MenuRig rig(/*loginEnabled=*/true);
  EXPECT_TRUE(rig.menu->switchedOn(ItemId::OpenAtLogin));
  rig.loginEnabled = false;  // changed elsewhere, by the setup screen say
  EXPECT_TRUE(rig.menu->switchedOn(ItemId::OpenAtLogin));
  QSignalSpy changed(rig.menu.get(), &QAbstractItemModel::dataChanged);
  rig.menu->refresh();
  EXPECT_FALSE(rig.menu->switchedOn(ItemId::OpenAtLogin));
  EXPECT_EQ(changed.size(), 1);
  EXPECT_EQ(rig.takeCalls(), Calls{});  // following is no change by the user
}

TEST(OptionsMenuCopies, ListTheItemsInOrderAndActOnNothingWhenShown) {
  MenuRig rig(/*loginEnabled=*/true);
  rig.menu->setStatusLine("iCloud: waiting for the first upload");
  TrayCopy tray(*rig.menu);
  PanelCopy panel(*rig.menu);
  tray.show();
  ASSERT_TRUE(panel.open());
  const auto expected = defaultRows("iCloud: waiting for the first upload", /*login=*/true);
  EXPECT_EQ(tray.rows(), expected);
  EXPECT_EQ(panel.rows(), expected);
  // The options sit between the tray's own items.
  const QList<QAction*> all = tray.menu.actions();
  EXPECT_EQ(all.front(), tray.open);
  EXPECT_EQ(all.back(), tray.quit);
  EXPECT_EQ(all.size(), qsizetype(expected.size()) + 4);
  QCoreApplication::processEvents();
  EXPECT_EQ(rig.takeCalls(), Calls{});
}

TEST(OptionsMenuCopies, StayInStepWhenEitherIsUsed) {
  MenuRig rig;
  TrayCopy tray(*rig.menu);
  PanelCopy panel(*rig.menu);
  const int browser = rig.menu->row(ItemId::BrowserAccess);

  tray.show();
  tray.click(browser);
  EXPECT_EQ(rig.takeCalls(), (Calls{"startServer"}));
  ASSERT_TRUE(panel.open());
  EXPECT_TRUE(panel.rows()[browser].checked);

  panel.click(browser);
  EXPECT_EQ(rig.takeCalls(), (Calls{"stopServer"}));
  EXPECT_FALSE(tray.rows()[browser].checked);
  ASSERT_TRUE(panel.open());
  EXPECT_FALSE(panel.rows()[browser].checked);
  // The panel's switch follows the model again after the user's click.
  rig.settings->setValue(keys::kBrowserAccess, true);
  EXPECT_TRUE(panel.rows()[browser].checked);
  EXPECT_TRUE(tray.rows()[browser].checked);

  panel.click(rig.menu->row(ItemId::CopyJson));
  EXPECT_EQ(rig.takeCalls(), (Calls{"postExport copy"}));
}

TEST(OptionsMenuCopies, TheHintShowsInBothOnlyWhileBothIconsAreOff) {
  MenuRig rig;
  TrayCopy tray(*rig.menu);
  PanelCopy panel(*rig.menu);
  tray.show();
  ASSERT_TRUE(panel.open());
  const std::size_t plain = tray.rows().size();

  tray.click(rig.menu->row(ItemId::ShowInMenuBar));
  EXPECT_EQ(tray.rows().size(), plain);
  ASSERT_TRUE(panel.open());
  panel.click(rig.menu->row(ItemId::ShowInDock));
  for (const auto& rows : {tray.rows(), (panel.open(), panel.rows())}) {
    ASSERT_EQ(rows.size(), plain + 2);
    EXPECT_EQ(rows[plain], divider());
    EXPECT_EQ(rows[plain + 1], line("Hidden: open the app again to bring this window back."));
  }

  // Either icon back removes it.
  rig.settings->setValue(keys::kShowMenuBarIcon, true);
  EXPECT_EQ(tray.rows().size(), plain);
  EXPECT_EQ(panel.rows().size(), plain);
}

TEST(OptionsMenuCopies, TheStatusLineFollowsTheCloudWriterWhileOpen) {
  cloud::testing::WriterRig writer;
  MenuRig rig;
  rig.menu->followStatusLine(*writer.writer);
  TrayCopy tray(*rig.menu);
  PanelCopy panel(*rig.menu);
  tray.show();
  ASSERT_TRUE(panel.open());
  const int status = rig.menu->row(ItemId::StatusLine);
  EXPECT_EQ(tray.rows()[status].text, "iCloud: waiting for the first upload");

  ASSERT_TRUE(writer.round());
  const QString now = writer.writer->statusLine();
  ASSERT_NE(now, "iCloud: waiting for the first upload");
  EXPECT_TRUE(tray.menu.isVisible());
  EXPECT_TRUE(panel.popup()->property("opened").toBool());
  EXPECT_EQ(tray.rows()[status].text, now);
  EXPECT_EQ(panel.rows()[status].text, now);

  // A problem stands in its place while it lasts, in both copies.
  QSignalSpy shown(rig.menu.get(), &OptionsMenu::statusLineChanged);
  rig.menu->setProblem("New screen time is not being saved (store: disk full)");
  EXPECT_EQ(tray.rows()[status].text, "New screen time is not being saved (store: disk full)");
  EXPECT_EQ(panel.rows()[status].text, "New screen time is not being saved (store: disk full)");
  rig.menu->setStatusLine("iCloud: offline");  // not shown meanwhile
  EXPECT_EQ(tray.rows()[status].text, "New screen time is not being saved (store: disk full)");
  rig.menu->setProblem({});
  EXPECT_EQ(tray.rows()[status].text, "iCloud: offline");
  EXPECT_EQ(panel.rows()[status].text, "iCloud: offline");
  EXPECT_EQ(shown.count(), 2);
}

// Opened from a button at the window's right edge, the menu shows every row
// whole and stays inside the window.
TEST(OptionsMenuCopies, ThePanelsMenuShowsWholeInsideTheWindow) {
  MenuRig rig;
  rig.menu->setStatusLine("iCloud: up to date (14:05), 3 records uploaded");
  PanelCopy panel(*rig.menu);
  panel.button->setX(panel.window.width() - panel.button->width() - 8);
  ASSERT_TRUE(panel.open());
  QObject* popup = panel.popup();
  const qreal x = popup->property("x").toReal() + panel.button->x();
  const qreal width = popup->property("width").toReal();
  EXPECT_GE(x, 0);
  EXPECT_LE(x + width, panel.window.width());
  const int count = popup->property("count").toInt();
  for (int i = 0; i < count; ++i) {
    QQuickItem* row = nullptr;
    QMetaObject::invokeMethod(popup, "itemAt", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, i));
    ASSERT_NE(row, nullptr);
    EXPECT_GE(row->width(), row->implicitWidth()) << row->property("text").toString().toStdString();
  }
}

// The row of `popup` (the panel's menu) at `index`.
QQuickItem* popupRow(QObject* popup, int index) {
  QQuickItem* row = nullptr;
  QMetaObject::invokeMethod(popup, "itemAt", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, index));
  return row;
}

// At the window's smallest size (520 × 560, less room for its menu bar),
// opened from the header's corner with every row there (the status line and
// the hint), each row lies whole inside the window and inside the menu's
// own shown part, without scrolling.
TEST(OptionsMenuCopies, ThePanelsMenuFitsTheSmallestWindow) {
  MenuRig rig;
  rig.settings->setValue(keys::kShowMenuBarIcon, false);
  rig.settings->setValue(keys::kShowDockIcon, false);
  rig.takeCalls();
  rig.menu->setStatusLine("iCloud: up to date (14:05), 3 records uploaded");
  PanelCopy panel(*rig.menu);
  panel.window.resize(520, 560 - 40);
  panel.button->setPosition(QPointF(panel.window.width() - panel.button->width() - 16, 12));
  ASSERT_TRUE(panel.open());
  QObject* popup = panel.popup();
  const int count = popup->property("count").toInt();
  ASSERT_EQ(rig.menu->row(ItemId::Hint), count - 1);
  auto* list = popup->property("contentItem").value<QQuickItem*>();
  ASSERT_NE(list, nullptr);
  const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
  const QRectF window(0, 0, panel.window.width(), panel.window.height());
  for (int i = 0; i < count; ++i) {
    QQuickItem* row = popupRow(popup, i);
    ASSERT_NE(row, nullptr);
    const QRectF rect = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
    EXPECT_TRUE(window.contains(rect)) << "row " << i << " at " << rect.top() << "–" << rect.bottom();
    EXPECT_TRUE(shown.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect)) << "row " << i << " scrolled out of the menu";
  }
}

// A title shows as written in the panel's copy: "&" is not a mnemonic.
TEST(OptionsMenuCopies, ThePanelsMenuShowsTitlesAsWritten) {
  MenuRig rig;
  rig.menu->setStatusLine("iCloud: up to date & 3 records uploaded");
  PanelCopy panel(*rig.menu);
  ASSERT_TRUE(panel.open());
  EXPECT_EQ(panel.rows()[rig.menu->row(ItemId::StatusLine)].text, "iCloud: up to date & 3 records uploaded");
}

// The menu and the tooltip take the panel's colours: dark grounds with light
// text in the dark palette, light ones with dark text in the light palette.
TEST(OptionsMenuCopies, ThePanelsMenuAndTooltipFollowLightAndDark) {
  const QPalette before = QGuiApplication::palette();
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    QPalette system;
    system.setColor(QPalette::Window, dark ? Qt::black : Qt::white);
    system.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
    QGuiApplication::setPalette(system);
    const auto expectGround = [dark](QQuickWindow& window, QQuickItem* ground, const char* what) {
      ASSERT_NE(ground, nullptr) << what;
      const QImage image = window.grabWindow();
      const int lightness =
          image.pixelColor(ground->mapToScene(QPointF(ground->width() - 3, ground->height() / 2)).toPoint()).lightness();
      if (dark) EXPECT_LT(lightness, 60) << what;
      else EXPECT_GT(lightness, 200) << what;
    };
    MenuRig rig;
    PanelCopy panel(*rig.menu);

    // The pointer comes to rest on the button (from a corner: it may be
    // where the last round left it).
    QObject* tip = panel.button->findChild<QObject*>("optionsTip");
    ASSERT_NE(tip, nullptr);
    QTest::mouseMove(&panel.window, QPoint(300, 300));
    QTest::mouseMove(&panel.window, panel.button->mapToScene(QPointF(15, 13)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tip->property("opened").toBool(); }, panel::testing::kPatienceMs));
    expectGround(panel.window, tip->property("background").value<QQuickItem*>(), "tooltip");

    ASSERT_TRUE(panel.open());
    QObject* popup = panel.popup();
    expectGround(panel.window, popup->property("background").value<QQuickItem*>(), "menu");
    const auto textOf = [&](ItemId id) {
      return popupRow(popup, rig.menu->row(id))->property("contentItem").value<QQuickItem*>()->property("color").value<QColor>();
    };
    const int ground = popup->property("background").value<QQuickItem*>()->property("color").value<QColor>().lightness();
    EXPECT_GT(std::abs(textOf(ItemId::About).lightness() - ground), 200) << "a button's text";
    // The status line, a line to read, is dimmer than the buttons and still
    // readable on either ground.
    EXPECT_NE(textOf(ItemId::StatusLine), textOf(ItemId::About));
    EXPECT_GT(std::abs(textOf(ItemId::StatusLine).lightness() - ground), 80) << "the status line";
  }
  QGuiApplication::setPalette(before);
}

TEST(AboutBox, CreditsLinkTheProductPageByItsHost) {
  EXPECT_EQ(aboutCredits(QUrl("https://dwellbook.example/about")),
            "<p align=\"center\"><small>Keep every day of Screen Time.<br>"
            "<a href=\"https://dwellbook.example/about\">dwellbook.example</a></small></p>");
  EXPECT_EQ(aboutCredits(QUrl("mailto:a@b")),
            "<p align=\"center\"><small>Keep every day of Screen Time.<br><a href=\"mailto:a@b\">mailto:a@b</a>"
            "</small></p>");
}

}  // namespace
}  // namespace dwellbook::menu
