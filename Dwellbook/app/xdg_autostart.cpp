/*
 * Registers the application to start at login by writing or removing an XDG desktop entry in the
 * user's autostart folder. The folder comes from the environment, desktopExec quotes the Exec
 * value, and followProgram rewrites an enabled entry whose Exec no longer names this program.
 */
#include "Dwellbook/app/xdg_autostart.h"

#include <cstdlib>
#include <system_error>

#include "util/atomic_file.h"

namespace dwellbook::app {

namespace fs = std::filesystem;

namespace {

constexpr char kEntryName[] = "dwellbook.desktop";

std::optional<fs::path> fromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  // An empty variable counts as unset, so an empty XDG_CONFIG_HOME falls back to HOME.
  if (value == nullptr || *value == '\0') return std::nullopt;
  return fs::path(value);
}

}  // namespace

std::optional<fs::path> autostartFolder() {
  if (auto config = fromEnvironment("XDG_CONFIG_HOME")) return *config / "autostart";
  if (auto home = fromEnvironment("HOME")) return *home / ".config" / "autostart";
  return std::nullopt;
}

std::expected<std::string, std::string> desktopExec(const fs::path& program) {
  std::string out = "\"";
  for (const char c : program.string()) {
    // Tab, newline, every other byte below a space, and DEL are refused before any quoting.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      return std::unexpected("the program's path holds a control character: " + program.string());
    }
    switch (c) {
      case '\\': out += "\\\\\\\\"; break;  // the quoting rule's "\\", then the string rule's escape of each
      case '"':
      case '`':
      // One backslash for the quoting rule and one more escaping it for the string rule, so '$' is
      // written with two backslashes before it.
      case '$': out += "\\\\"; out += c; break;
      // Doubling keeps a percent from being read as a field code such as %f.
      case '%': out += "%%"; break;
      default: out += c;
    }
  }
  out += '"';
  return out;
}

XdgAutostart::XdgAutostart(std::optional<fs::path> folder, fs::path program)
    : folder_(std::move(folder)), program_(std::move(program)) {}

std::optional<fs::path> XdgAutostart::entryPath() const {
  if (!folder_) return std::nullopt;
  return *folder_ / kEntryName;
}

std::expected<void, std::string> XdgAutostart::setEnabled(bool on) {
  const auto entry = entryPath();
  if (!entry) return std::unexpected(std::string("no autostart folder: neither XDG_CONFIG_HOME nor HOME is set"));
  std::error_code ec;
  if (!on) {
    // remove reports no error for an absent file, so switching off twice succeeds.
    fs::remove(*entry, ec);
    if (ec) return std::unexpected(entry->string() + ": " + ec.message());
    return {};
  }
  auto exec = desktopExec(program_);
  if (!exec) return std::unexpected(exec.error());
  fs::create_directories(*folder_, ec);
  if (ec) return std::unexpected(folder_->string() + ": " + ec.message());
  const std::string text = "[Desktop Entry]\nType=Application\nName=Dwellbook\nComment=Keep every day of screen time\nExec=" +
                           *exec + "\nIcon=dwellbook\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
  return util::write_file_atomically(*entry, text);
}

bool XdgAutostart::isEnabled() const {
  const auto entry = entryPath();
  if (!entry) return false;
  const auto text = util::read_regular_file(*entry);
  if (!text) return false;
  // The two ways a session is told to skip an entry.
  return text->find("\nHidden=true") == std::string::npos &&
         text->find("\nX-GNOME-Autostart-enabled=false") == std::string::npos;
}

std::expected<void, std::string> XdgAutostart::followProgram() {
  if (!isEnabled()) return {};
  auto exec = desktopExec(program_);
  if (!exec) return std::unexpected(exec.error());
  // isEnabled has just found the entry, so entryPath holds a value here.
  const auto text = util::read_regular_file(*entryPath());
  // An identical Exec line means nothing is written; otherwise the whole entry is rewritten,
  // dropping any other edits in it.
  if (text && text->find("\nExec=" + *exec + "\n") != std::string::npos) return {};
  return setEnabled(true);
}

void setLoginItem(LoginItem& item, bool on) { (void)item.setEnabled(on); }

}  // namespace dwellbook::app
