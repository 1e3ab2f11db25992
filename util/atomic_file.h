// Files in the data folder are replaced atomically: written whole to a
// temporary sibling, flushed, then renamed over the old file, so a reader
// sees either the old or the new contents, never half of one.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace util {

// Writes `bytes` to a new temporary file beside `path` and renames it over
// `path`. The temporary file has a fresh random name ("<name>.<random>.tmp")
// and is created exclusively, never through a symbolic link: folders shared
// with other machines may hold any file or link under a name a writer could
// guess. A new file is readable and writable by its owner alone (0600: what
// lands in the data folder is a person's own); a regular file replaced keeps
// the permission bits it had. A symbolic link at `path` is replaced by the
// file, its target left alone. On failure the old file is untouched, the
// temporary file removed, and the error names the path and the system's
// reason.
std::expected<void, std::string> write_file_atomically(const std::filesystem::path& path, std::string_view bytes);
// The same in the open folder `dir` (openat(2)), `path` taken relative to it:
// the temporary file, the look at the old file and the rename all happen in
// that folder, whatever becomes of the path that led to it meanwhile. The
// error names `path` as given.
std::expected<void, std::string> write_file_atomically_at(int dir, const std::filesystem::path& path,
                                                          std::string_view bytes);

// The temporary files of write_file_atomically are named
// "<name>.<16 lowercase hex digits>.tmp": this many bytes past the name.
inline constexpr std::size_t kTemporarySuffixBytes = 21;
// The file name a temporary file of write_file_atomically was to be renamed
// to ("a.json" for "a.json.0123456789abcdef.tmp"); none for a name of any
// other pattern ("a.json.tmp", "a.json.0123456789ABCDEF.tmp").
std::optional<std::string_view> temporary_target(std::string_view file_name);

// Reads a whole file. The error names the path and the system's reason.
std::expected<std::string, std::string> read_file(const std::filesystem::path& path);

enum class Links { kFollow, kRefuse };

// Reads a whole regular file of at most `max_bytes`. The file is opened
// without waiting, and anything else in its place (a FIFO, a device, a
// folder) is refused at once: opening a FIFO to read would otherwise wait for
// a writer for good. With Links::kRefuse a symbolic link is refused too. A
// file larger than `max_bytes`, or one that grows past it while it is read,
// is refused before more than `max_bytes` + 1 bytes are held. The error names
// the path and the reason ("not a regular file", "a symbolic link", "larger
// than 8388608 bytes", the system's reason).
inline constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
std::expected<std::string, std::string> read_regular_file(const std::filesystem::path& path,
                                                          std::size_t max_bytes = kNoLimit, Links links = Links::kFollow);
// The same in the open folder `dir` (openat(2)), `path` taken relative to it.
std::expected<std::string, std::string> read_regular_file_at(int dir, const std::filesystem::path& path,
                                                             std::size_t max_bytes = kNoLimit,
                                                             Links links = Links::kFollow);

}  // namespace util
