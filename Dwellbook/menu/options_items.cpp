/*
 * Builds the options menu's rows as plain values, with the browser address and the switch title
 * derived from the port.
 */
#include "Dwellbook/menu/options_items.h"

namespace dwellbook::menu {

QUrl browserUrl(std::uint16_t port) {
  return QUrl(QStringLiteral("http://localhost:") + QString::number(port) + QStringLiteral("/"));
}

QString browserAccessTitle(const QUrl& url, std::uint16_t port) {
  // A URL without a host, such as an empty one, falls back to localhost.
  const QString host = url.host().isEmpty() ? QStringLiteral("localhost") : url.host();
  return QStringLiteral("Browser Access (") + host + u':' + QString::number(port) + u')';
}

std::vector<OptionsItem> optionsItems(bool noIcons, std::uint16_t port) {
  using enum ItemKind;
  // Every divider shares one id, so a lookup by id finds only the first.
  const OptionsItem divider{Divider, ItemId::Divider, {}};
  std::vector<OptionsItem> items{
      {Button, ItemId::ChangeCategory, QStringLiteral("Change Category…")},
      {Button, ItemId::ExportJson, QStringLiteral("Export JSON…")},
      {Button, ItemId::CopyJson, QStringLiteral("Copy JSON")},
      {Button, ItemId::ExportFullHistory, QStringLiteral("Export Full History…")},
      {Button, ItemId::ConnectToClaude, QStringLiteral("Connect to Claude…")},
      divider,
      {Switch, ItemId::ShowInMenuBar, QStringLiteral("Show in Menu Bar")},
      {Switch, ItemId::ShowInDock, QStringLiteral("Show in Dock")},
      {Switch, ItemId::OpenAtLogin, QStringLiteral("Open at Login")},
      divider,
      {Switch, ItemId::BrowserAccess, browserAccessTitle(browserUrl(port), port)},
      {Button, ItemId::OpenInBrowser, QStringLiteral("Open in Browser")},
      divider,
      {Button, ItemId::CheckForUpdates, QStringLiteral("Check for Updates…")},
      {Button, ItemId::About, QStringLiteral("About Dwellbook")},
      {Text, ItemId::StatusLine, {}},
  };
  // Appended last, so the list is 16 rows without the hint and 18 with it, and only the tail
  // differs. The menu model relies on this to insert or remove just those rows.
  if (noIcons) {
    items.push_back(divider);
    items.push_back({Text, ItemId::Hint, QString::fromUtf8(kHiddenHint)});
  }
  return items;
}

}  // namespace dwellbook::menu
