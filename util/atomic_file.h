// Files in the data folder are replaced atomically: written whole to a ".tmp"
// sibling, flushed, then renamed over the old file, so a reader sees either
// the old or the new contents, never half of one.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace util {

// Writes `bytes` to `path` + ".tmp" and renames it over `path`. A new file is
// readable and writable by its owner alone (0600: what lands in the data
// folder is a person's own); a file replaced keeps the permission bits it had.
// On failure the old file is untouched, the .tmp sibling removed, and the
// error names the path and the system's reason.
std::expected<void, std::string> write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// Reads a whole file. The error names the path and the system's reason.
std::expected<std::string, std::string> read_file(const std::filesystem::path& path);

// Reads a whole regular file. The file is opened without waiting, and
// anything else in its place (a FIFO, a device, a folder) is refused at once:
// opening a FIFO to read would otherwise wait for a writer for good. The error
// names the path and the reason.
std::expected<std::string, std::string> read_regular_file(const std::filesystem::path& path);

}  // namespace util
