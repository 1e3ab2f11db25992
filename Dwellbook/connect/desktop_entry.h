// Desktop entries (the freedesktop.org "Desktop Entry" files under
// share/applications): how this machine names an installed application and
// the command that opens a file with it.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <filesystem>
#include <optional>

namespace dwellbook::connect {

// The keys of an entry's [Desktop Entry] group that opening a file needs,
// with the string escapes (\s, \n, \t, \r, \\) already decoded.
struct DesktopEntry {
  QString exec;     // "Exec": the command line, with field codes
  QString tryExec;  // "TryExec": a program that must exist for the entry to count
  QString name;     // "Name" (not a translation)
  QString icon;     // "Icon"
  bool hidden = false;  // "Hidden=true": the entry counts as deleted
  std::filesystem::path location;  // the file it was read from
};

// Reads the [Desktop Entry] group of `path`; none when the file cannot be
// read, has no such group or no "Exec".
std::optional<DesktopEntry> readDesktopEntry(const std::filesystem::path& path);

// The program and arguments that open `file` with `entry`: its Exec line
// split by the quoting rules of freedesktop.org desktop entries, with %f,
// %F, %u and %U replaced by `file` (appended when the line has none of
// them), %i by "--icon" and the icon, %c by the name, %k by the entry's
// location, %% by "%", and the deprecated codes dropped. Nothing passes
// through a shell. None when the line is empty or its quoting is broken.
std::optional<QStringList> openFileCommand(const DesktopEntry& entry, const QString& file);

}  // namespace dwellbook::connect
