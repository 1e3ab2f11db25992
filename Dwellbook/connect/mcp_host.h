// Finding the MCP host that installs the extension: the program the user
// named in the settings ("claude.host"), else the host's desktop entry.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <string_view>

#include "Dwellbook/connect/desktop_entry.h"

namespace dwellbook::connect {

// The host's desktop entries, by the names its packages give them: the
// reverse-domain name of the host's application identifier first.
inline constexpr std::array<std::string_view, 2> kHostDesktopIds{
    "com.anthropic.claudefordesktop.desktop",
    "claude-desktop.desktop",
};

struct HostSearch {
  QString configuredProgram;     // the setting's program; empty: none
  QStringList applicationDirs;   // folders of desktop entries, most important first
};

// An installed host: a program that takes the file as its one argument, or
// a desktop entry whose Exec line says how to open it.
struct McpHost {
  QString program;
  std::optional<DesktopEntry> entry;
};

// The configured program when it is an executable file; else the first of
// kHostDesktopIds found in the folders (in order) that is not hidden, whose
// TryExec program exists and whose Exec line can be read; none when the
// host is not installed.
std::optional<McpHost> findHost(const HostSearch& search);

// The program and arguments that open `file` with `host`.
QStringList openCommand(const McpHost& host, const QString& file);

}  // namespace dwellbook::connect
