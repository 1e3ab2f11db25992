// The options menu's list as plain data: its items in order, their kinds
// and titles, and the address "Open in Browser" opens. Pure; the list model
// (options_menu.h) adds the switches' values and the status line.
#pragma once

#include <QString>
#include <QUrl>
#include <cstdint>
#include <vector>

namespace dwellbook::menu {

enum class ItemKind {
  Button,   // runs its action
  Switch,   // shows a setting and changes it
  Divider,  // a line between groups
  Text,     // a line to read (the status line, the hint)
};

enum class ItemId {
  ChangeCategory,
  ExportJson,
  CopyJson,
  ExportFullHistory,
  ConnectToClaude,
  ShowInMenuBar,
  ShowInDock,
  OpenAtLogin,
  BrowserAccess,
  OpenInBrowser,
  CheckForUpdates,
  About,
  StatusLine,
  Hint,
  Divider,  // every divider
};

struct OptionsItem {
  ItemKind kind;
  ItemId id;
  QString title;  // empty for dividers and the status line
  friend bool operator==(const OptionsItem&, const OptionsItem&) = default;
};

// The local web server's port.
inline constexpr std::uint16_t kBrowserPort = 5617;

inline constexpr char kHiddenHint[] = "Hidden: open the app again to bring this window back.";

// "http://localhost:5617/" for `port`.
QUrl browserUrl(std::uint16_t port = kBrowserPort);

// "Browser Access (localhost:5617)": the host of `url` ("localhost" when it
// has none) and `port`.
QString browserAccessTitle(const QUrl& url, std::uint16_t port = kBrowserPort);

// The items in order: the panel's actions, "Connect to Claude…", a divider,
// the icon and login switches, a divider, browser access and "Open in
// Browser", a divider, "Check for Updates…", "About Dwellbook" and the status
// line; then, only while both icons are off (`noIcons`), a divider and the
// hint.
std::vector<OptionsItem> optionsItems(bool noIcons, std::uint16_t port = kBrowserPort);

}  // namespace dwellbook::menu
