// Names of the settings the shell stores. Each key is named once, here.
#pragma once

namespace dwellbook::platform::keys {

// Cloud sync. None has a registered default: "absent" means something.
inline constexpr char kCloudMacId[] = "cloud.macID";              // text: this Mac's device id in the records
inline constexpr char kCloudEnvironment[] = "cloud.environment";  // text: "production" once the writer started
inline constexpr char kCloudZoneReady[] = "cloud.zoneReady";      // flag: the record zone is known to exist
inline constexpr char kCloudHeartbeat[] = "cloud.heartbeat";      // seconds since 1970 of the last own Device save
// The record folder the cloud records live in (text, a path); sync is off
// ("not signed in") while it is absent.
inline constexpr char kCloudFolder[] = "cloud.folder";

// The application. The first four are registered at every launch (true, true,
// false; "didApplyLoginDefault" has none and reads false while absent).
inline constexpr char kDidApplyLoginDefault[] = "didApplyLoginDefault";  // flag: made a login item once
inline constexpr char kShowMenuBarIcon[] = "showMenuBarIcon";            // flag: the tray icon is shown
inline constexpr char kShowDockIcon[] = "showDockIcon";                  // flag: a regular application
inline constexpr char kBrowserAccess[] = "browserAccess";                // flag: the local web server runs
// The panel's last choices, sent to the core when a window opens.
inline constexpr char kPanelDevice[] = "panel.device";          // text: "all" (default), "ios", "mac"
inline constexpr char kPanelMode[] = "panel.mode";              // text: "day" (default), "week", "month", "all"
inline constexpr char kPanelShowGroups[] = "panel.showGroups";  // flag: categories grouped by class
// The panel window's frame, as the window system last left it (bytes).
inline constexpr char kPanelFrame[] = "panel.frame";
// Restarting the system's usage sync: a program and its arguments (a list of
// texts) run with "restart" added, and with "start" when the first run exits
// 150; and how long each run may take, in seconds (default 10). No program:
// the restart is logged as failed.
inline constexpr char kSyncRestartCommand[] = "sync.restartCommand";
inline constexpr char kSyncRestartTimeout[] = "sync.restartTimeout";
// The browser build the local web server serves (a folder); absent: the
// "dist" folder installed with the program.
inline constexpr char kServerRoot[] = "server.root";
// "Connect to Claude…": the MCP host's program (text, a path), which is
// given the extension archive as its one argument; absent: the host's
// desktop entry is looked for.
inline constexpr char kClaudeHost[] = "claude.host";

}  // namespace dwellbook::platform::keys
