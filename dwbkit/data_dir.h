// The data folder both programs share: where it is by default, and making it.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace dwbkit {

// Below the home folder, where the data folder lies unless DWB_DATA_DIR says
// otherwise.
inline constexpr std::string_view kDataFolderBelowHome = "Library/Application Support/com.larkspin.dwellbook.mac";

// The data folder to use when none is given: the value of DWB_DATA_DIR when
// the variable is set (unchanged, even when empty); else kDataFolderBelowHome
// joined below $HOME ("/" inserted unless HOME ends with one); without HOME,
// kDataFolderBelowHome itself, relative to the current folder. Reads only the
// environment and never fails today; the error form is there so that a caller
// reports a folder that cannot be named like any other start-up failure.
std::expected<std::filesystem::path, std::string> default_data_dir();

// Makes the data folder and every missing parent. The history is a person's
// own: the data folder and every missing parent below the home folder ($HOME;
// "Library" included) are made for the user alone (0700), as the user's
// Library folder is on the system this was first written for. Missing parents
// elsewhere get the usual bits (0777 before the file-mode mask). Folders that
// already exist are left as they are. The error names the folder and the
// system's reason; an existing folder is success.
std::expected<void, std::string> create_data_dir(const std::filesystem::path& folder);

// Whether `path` lies below `home` (not `home` itself), compared as absolute
// paths with "." and ".." resolved by their text.
bool is_below(const std::filesystem::path& path, const std::filesystem::path& home);

}  // namespace dwbkit
