// Finding the system's usage streams: the stream root below the home folder,
// this Mac's stream folder, one folder per synced device, and the stream files
// inside a folder. Everything here only reads.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "collector/collect_error.h"

namespace collector::discover {

// One stream device: this Mac ("local", is_mac true) or a synced device, named
// by the sync database's identifier and always counted as an iPhone.
struct Device {
  std::string id;
  std::filesystem::path dir;  // its stream folder
  bool is_mac = false;
  friend bool operator==(const Device&, const Device&) = default;
};

// One file of a stream folder as it was listed: its modification time, size
// and identity on disk.
struct StreamFile {
  std::filesystem::path path;
  std::int64_t mtime_s = 0;   // seconds since 1970
  std::uint32_t mtime_ns = 0; // nanoseconds within that second
  std::int64_t size = 0;
  std::uint64_t device = 0;  // of the file system
  std::uint64_t inode = 0;
  friend bool operator==(const StreamFile&, const StreamFile&) = default;
};

// The stream root; every other location is derived from it.
class Biome {
 public:
  explicit Biome(std::filesystem::path root) : root_(std::move(root)) {}

  // The stream root below $HOME (below the empty path when HOME is not set).
  static Biome home();

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path local_dir() const;   // this Mac's stream folder
  std::filesystem::path remote_dir() const;  // holds one folder per synced device
  std::filesystem::path sync_db() const;     // the system's sync database

  // The synced devices in the sync database's order, then this Mac when its
  // stream folder exists. A missing sync database means no synced devices.
  // Fails with Denied when the sync database or this Mac's stream folder is
  // refused, with SyncDb when the database cannot be queried. Identifiers that
  // cannot name a folder (empty, ".", "..", holding "/" or NUL) are skipped.
  std::expected<std::vector<Device>, CollectError> devices() const;

 private:
  std::filesystem::path root_;
};

// The regular files of `folder` whose names do not start with ".", oldest
// modification first (stable for equal times). A folder that does not exist
// gives an empty list; other failures give CollectError::io on the path
// concerned (Denied when refused).
std::expected<std::vector<StreamFile>, CollectError> stream_files(const std::filesystem::path& folder);

}  // namespace collector::discover
