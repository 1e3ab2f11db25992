// The zone's folder in the record folder, opened once for one piece of file
// work: every file of the zone is then listed, read, written and removed
// relative to that open folder (openat(2) and its kin), so that a zone
// swapped for a link halfway through still cannot carry a read or a write
// outside. The record folder itself may be a link (the user's own choice of
// place); the zone never is.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Dwellbook/cloud/cloud_database.h"

namespace dwellbook::cloud {

class ZoneFolder {
 public:
  // Opens zone `zone` of the record folder `root`, made first when `create`
  // is set and it is not there. Fails when no folder is set, for a zone name
  // that is no plain file name, with kZoneNotFound for a zone that is not
  // there, kZoneIsLink for a symbolic link in its place, kZoneNotAFolder for
  // any other file there, and code 0 for the system's failures (a record
  // folder that is not there).
  static std::expected<ZoneFolder, CloudError> open(const std::optional<std::filesystem::path>& root,
                                                    const std::string& zone, bool create = false);

  ZoneFolder(ZoneFolder&& other) noexcept;
  ZoneFolder& operator=(ZoneFolder&& other) noexcept;
  ~ZoneFolder();

  // Where the zone was found, for texts.
  const std::filesystem::path& path() const { return path_; }

  // The names of the zone's files, in no order.
  std::expected<std::vector<std::string>, CloudError> fileNames() const;
  // The zone's file `name` when it is a regular file (no link, FIFO, device
  // or folder) of at most `maxBytes`; the error names the file by its path.
  std::expected<std::string, std::string> read(const std::string& name, std::size_t maxBytes) const;
  // Writes the zone's file `name` atomically (util::write_file_atomically);
  // the error is the system's reason alone ("File name too long").
  std::expected<void, std::string> write(const std::string& name, std::string_view bytes) const;
  // Removes the zone's file `name`, if it is there (never a folder).
  void remove(const std::string& name) const;
  // What the zone's file `name` is, the link itself for a link; none when it
  // is not there.
  std::optional<struct stat> status(const std::string& name) const;

 private:
  ZoneFolder(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}

  int fd_ = -1;
  std::filesystem::path path_;
};

}  // namespace dwellbook::cloud
