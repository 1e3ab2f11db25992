// Folders that only this user can enter, for files another user must not be
// able to swap: the extension's work folder and archive are made in one,
// because the MCP host later runs the program packed there.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace dwellbook::connect {

// Makes a new folder under `parent` named `prefix` followed by six random
// characters, mode 0700 (mkdtemp). The error names `parent` and the
// system's reason.
std::expected<std::filesystem::path, std::string> makePrivateFolder(const std::filesystem::path& parent,
                                                                    std::string_view prefix);

// Removes, with everything in them, the folders under `parent` whose names
// are `prefix` and six characters and that this user owns: what earlier
// runs left behind. Links and other users' folders stay. Failures are
// ignored.
void removeStalePrivateFolders(const std::filesystem::path& parent, std::string_view prefix);

}  // namespace dwellbook::connect
