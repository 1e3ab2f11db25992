// What the options menu's items do, supplied by the application: each entry
// reaches one part of the shell (the panel window, the server, the login
// item, ...). An entry left empty does nothing. All run on the main thread.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace dwellbook::menu {

struct OptionsActions {
  std::function<void()> showPanel;                         // the panel window, made and brought forward
  std::function<void()> openCategories;                    // an open panel shows its categories screen
  std::function<void(const QString& target)> postExport;   // an open panel exports: "file" or "copy"
  std::function<void()> exportFullHistory;                 // the whole history to a file; runs on its own
  std::function<void()> connectToClaude;
  std::function<void(bool shown)> setDockIcon;             // the application's taskbar presence
  std::function<void(bool on)> setLoginItem;
  std::function<bool()> loginItemEnabled;                  // registered and enabled now
  std::function<void()> startServer;                       // both return at once; starting twice does nothing
  std::function<void()> stopServer;
  std::function<void(const QUrl& url)> openUrl;            // in the user's browser
  std::function<void()> checkForUpdates;
  std::function<void()> showAbout;
};

}  // namespace dwellbook::menu
