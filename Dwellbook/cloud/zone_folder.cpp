/*
 * Opens a zone's folder under the record folder as a directory descriptor and does all later file
 * work relative to it. open() reaches the root normally but opens the zone with O_NOFOLLOW, and on
 * failure classifies what lies at the zone's name. The move-only ZoneFolder then owns the
 * descriptor, closing it on destruction or move-assignment. fileNames, read, write, remove and
 * status all go through that descriptor, so they address the folder that was opened even if its
 * name is later replaced.
 */
#include "Dwellbook/cloud/zone_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "util/atomic_file.h"

namespace dwellbook::cloud {
namespace {

namespace fs = std::filesystem;

// Code 0 with the path and errno's text, used for each system failure that has no zone-specific
// code.
CloudError failure(const fs::path& path, int err) {
  return {0, path.string() + ": " + std::generic_category().message(err)};
}

// Why the zone could not be opened, `err` being the open's failure.
CloudError unopened(int rootFd, const std::string& zone, const fs::path& path, int err) {
  // Looks at the name itself (AT_SYMLINK_NOFOLLOW), so a link is reported as a link, not as its
  // target. If this stat fails, its own errno is reported, ENOENT meaning the zone is missing.
  // Only for a real folder does the open's `err` stand, e.g. EACCES.
  struct stat st {};
  if (::fstatat(rootFd, zone.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? CloudError{kZoneNotFound, "Zone not found"} : failure(path, errno);
  }
  if (S_ISLNK(st.st_mode)) {
    return {kZoneIsLink, path.string() + ": a symbolic link; nothing is read or written through it"};
  }
  if (!S_ISDIR(st.st_mode)) return {kZoneNotAFolder, path.string() + ": not a folder"};
  return failure(path, err);
}

}  // namespace

std::expected<ZoneFolder, CloudError> ZoneFolder::open(const std::optional<fs::path>& root, const std::string& zone,
                                                       bool create) {
  if (!root) return std::unexpected(CloudError{0, "no record folder is set"});
  // Rejects any name that would not be one entry directly under the root: empty, "." or "..", or
  // anything with a slash such as "a/b".
  if (zone.empty() || zone == "." || zone == ".." || zone.find('/') != std::string::npos) {
    return std::unexpected(CloudError{0, "bad zone name \"" + zone + "\""});
  }
  const fs::path path = *root / zone;
  // The record folder is followed wherever it leads: the user chose it.
  const int rootFd = ::open(root->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (rootFd < 0) return std::unexpected(failure(*root, errno));
  // EEXIST is passed over, so an existing zone, or an existing non-folder that the open below then
  // refuses, is no error here. Mode 0777 is reduced by the process umask.
  if (create && ::mkdirat(rootFd, zone.c_str(), 0777) != 0 && errno != EEXIST) {
    const CloudError error = failure(path, errno);
    ::close(rootFd);
    return std::unexpected(error);
  }
  // O_NOFOLLOW makes the open fail on a link in the zone's place and O_DIRECTORY on a non-folder.
  // unopened then tells which.
  const int fd = ::openat(rootFd, zone.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // The error is built before rootFd is closed because unopened stats through rootFd.
    const CloudError error = unopened(rootFd, zone, path, errno);
    ::close(rootFd);
    return std::unexpected(error);
  }
  ::close(rootFd);
  return ZoneFolder(fd, path);
}

// The source is left at -1 so that its destructor closes nothing.
ZoneFolder::ZoneFolder(ZoneFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

ZoneFolder& ZoneFolder::operator=(ZoneFolder&& other) noexcept {
  if (this != &other) {
    // Closes the descriptor held so far before taking the other's, so none leaks.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

ZoneFolder::~ZoneFolder() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<std::vector<std::string>, CloudError> ZoneFolder::fileNames() const {
  // A listing of its own: the stream takes its descriptor over.
  const int fd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // fdopendir owns the new descriptor, so closedir closes it and fd_ stays open. If fdopendir
  // fails, the descriptor is closed by hand below.
  DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
  if (dir == nullptr) {
    const CloudError error = failure(path_, errno);
    if (fd >= 0) ::close(fd);
    return std::unexpected(error);
  }
  std::vector<std::string> names;
  for (;;) {
    // errno is reset before each readdir because a null return means end or error, told apart only
    // by errno.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  // Saved before closedir, which may change errno.
  const int err = errno;
  ::closedir(dir);
  if (err != 0) return std::unexpected(failure(path_, err));
  return names;
}

std::expected<std::string, std::string> ZoneFolder::read(const std::string& name, std::size_t maxBytes) const {
  auto bytes = util::read_regular_file_at(fd_, name, maxBytes, util::Links::kRefuse);
  // The error begins with the name as given: the path makes it whole.
  if (!bytes) return std::unexpected(path_.string() + "/" + bytes.error());
  return bytes;
}

std::expected<void, std::string> ZoneFolder::write(const std::string& name, std::string_view bytes) const {
  auto written = util::write_file_atomically_at(fd_, name, bytes);
  if (written) return {};
  // "<name or its temporary>: <reason>"; the names of the zone hold no ": ".
  const std::string& error = written.error();
  // E.g. "x.tmp: File name too long" becomes "File name too long". A text without ": " is passed
  // whole.
  const std::size_t colon = error.find(": ");
  return std::unexpected(colon == std::string::npos ? error : error.substr(colon + 2));
}

// With flags 0, unlinkat never removes a folder. Any failure, a missing file among them, is
// ignored.
void ZoneFolder::remove(const std::string& name) const { ::unlinkat(fd_, name.c_str(), 0); }

std::optional<struct stat> ZoneFolder::status(const std::string& name) const {
  struct stat st {};
  // Every fstatat failure, not only a missing file, comes back as none.
  if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return st;
}

}  // namespace dwellbook::cloud
