// The data folder both programs share: where it is by default.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace dwbkit {

// Below the home folder, where the data folder lies unless DWB_DATA_DIR says
// otherwise.
inline constexpr std::string_view kDataFolderBelowHome = "Library/Application Support/com.larkspin.dwellbook.mac";

// The data folder to use when none is given: the value of DWB_DATA_DIR when
// the variable is set (unchanged, even when empty); else kDataFolderBelowHome
// joined below $HOME ("/" inserted unless HOME ends with one); without HOME,
// kDataFolderBelowHome itself, relative to the current folder. Reads only the
// environment and never fails today.
std::expected<std::filesystem::path, std::string> default_data_dir();

}  // namespace dwbkit
