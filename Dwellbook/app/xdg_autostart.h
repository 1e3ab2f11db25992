// The login item on this machine: an XDG autostart entry, a desktop file in
// the user's autostart folder that the session starts at login.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "Dwellbook/app/system_services.h"

namespace dwellbook::app {

// The user's autostart folder: $XDG_CONFIG_HOME/autostart, else
// $HOME/.config/autostart; none without either.
std::optional<std::filesystem::path> autostartFolder();

// The desktop entry's Exec value that runs `program` with no arguments: the
// path quoted, with the characters the entry format reserves escaped (a
// backslash becomes four, '"', '`' and '$' get two before them, '%' is
// doubled). A path with a line break or a control character cannot be
// written into an entry and gives an error.
std::expected<std::string, std::string> desktopExec(const std::filesystem::path& program);

class XdgAutostart final : public LoginItem {
 public:
  // `folder`: the autostart folder (none: no login item can be registered);
  // `program`: what the entry starts.
  XdgAutostart(std::optional<std::filesystem::path> folder, std::filesystem::path program);

  // Writes the entry (atomically, making the folder when missing), or
  // removes it; removing an absent entry succeeds.
  std::expected<void, std::string> setEnabled(bool on) override;
  // The entry exists and is not hidden or switched off.
  bool isEnabled() const override;
  // An entry that is on but starts another program (the build it was made
  // from before the program was installed, a program since moved) is
  // written again to start this one; an entry that is off stays off.
  std::expected<void, std::string> followProgram();

  std::optional<std::filesystem::path> entryPath() const;

 private:
  std::optional<std::filesystem::path> folder_;
  std::filesystem::path program_;
};

// Registers or unregisters the application as a login item. A failure is
// dropped: there is nothing the user is waiting for, and the "Open at Login"
// switch shows the state that holds.
void setLoginItem(LoginItem& item, bool on);

}  // namespace dwellbook::app
