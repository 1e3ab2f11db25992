// This installation's identity as the shell shows it to the outside: derived
// from the system's machine id, the user and the data folder, never the id
// itself. Two users of one machine, or one user's two data folders, are two
// installations: each keeps its own history and must never write under
// another's cloud device id.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace dwellbook::platform {

inline constexpr char kMachineIdFile[] = "/etc/machine-id";

// HMAC-SHA-256, keyed by `machineId` (white space around it dropped), of a
// fixed label of this application, the user id and the data folder's
// absolute path with its links resolved, as 64 lower-case hex digits: stable
// for one installation, different for another, and the machine id cannot be
// read back from it (machine-id(5) asks programs to hash it this way). Empty
// when the machine id is.
std::string installationIdentity(std::string_view machineId, std::uint32_t user,
                                 const std::filesystem::path& dataFolder);

// installationIdentity() of the machine id read from `machineIdFile` (at
// most 4 KiB of it), this process's user and `dataFolder`. Empty when the
// file cannot be read or holds nothing.
std::string machineIdentity(const std::filesystem::path& dataFolder,
                            const std::filesystem::path& machineIdFile = kMachineIdFile);

}  // namespace dwellbook::platform
