// This machine's identity as the shell shows it to the outside: derived from
// the system's machine id, never the id itself.
#pragma once

#include <filesystem>
#include <string>

namespace dwellbook::platform {

inline constexpr char kMachineIdFile[] = "/etc/machine-id";

// HMAC-SHA-256 of a fixed label of this application, keyed by the machine id
// read from `machineIdFile` (white space around it dropped), as 64 lower-case
// hex digits: stable on one machine, different on another, and the machine
// id cannot be read back from it (machine-id(5) asks programs to hash it
// this way). Empty when the file cannot be read or holds nothing.
std::string machineIdentity(const std::filesystem::path& machineIdFile = kMachineIdFile);

}  // namespace dwellbook::platform
