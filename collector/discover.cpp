#include "collector/discover.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "collector/dir_handle.h"
#include "collector/stream_layout.h"
#include "collector/sync_db.h"

namespace collector::discover {
namespace {

namespace fs = std::filesystem;

std::error_code last_error() { return {errno, std::generic_category()}; }

bool is_refusal(int err) { return err == EACCES || err == EPERM; }

// An identifier becomes a folder name below the synced devices' folder, so it
// must not be able to climb out of it or name nothing.
bool usable_device_id(std::string_view id) {
  return !id.empty() && id != "." && id != ".." && id.find('/') == std::string_view::npos &&
         id.find('\0') == std::string_view::npos;
}

CollectError sync_db_failure(const fs::path& db_path, const sync_db::DbError& e) {
  if (e.refused()) return CollectError::Denied{db_path};
  return CollectError::SyncDb{e.message};
}

std::expected<std::vector<std::string>, CollectError> synced_device_ids(const fs::path& db_path) {
  auto db = sync_db::open_immutable(db_path);
  if (!db) return std::unexpected(sync_db_failure(db_path, db.error()));
  auto fail = [&](int rc) {
    return std::unexpected(sync_db_failure(db_path, sync_db::DbError{rc & 0xff, sqlite3_errmsg(db->get())}));
  };
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db->get(), layout::kDeviceQuery.data(), static_cast<int>(layout::kDeviceQuery.size()),
                              &raw, nullptr);
  std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> stmt(raw, &sqlite3_finalize);
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_bind_int(stmt.get(), 1, layout::kIphonePlatform);
  std::vector<std::string> ids;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    // A NULL identifier names no device; text keeps its bytes, NUL included.
    if (sqlite3_column_type(stmt.get(), 0) == SQLITE_NULL) continue;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
    std::string id(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt.get(), 0)));
    if (usable_device_id(id)) ids.push_back(std::move(id));
  }
  if (rc != SQLITE_DONE) return fail(rc);
  return ids;
}

}  // namespace

Biome Biome::home() {
  const char* home = std::getenv("HOME");
  return Biome(fs::path(home ? home : "") / layout::kStreamRoot);
}

fs::path Biome::local_dir() const { return root_ / layout::kLocalStream; }
fs::path Biome::remote_dir() const { return root_ / layout::kRemoteStreams; }
fs::path Biome::sync_db() const { return root_ / layout::kSyncDb; }

std::expected<std::vector<Device>, CollectError> Biome::devices() const {
  std::vector<Device> devices;
  const fs::path db_path = sync_db();
  struct stat st {};
  if (::stat(db_path.c_str(), &st) != 0) {
    if (is_refusal(errno)) return std::unexpected(CollectError::Denied{db_path});
    // No sync database (or none we can see): no synced devices.
  } else {
    auto ids = synced_device_ids(db_path);
    if (!ids) return std::unexpected(std::move(ids.error()));
    const fs::path remote = remote_dir();
    for (auto& id : *ids) devices.push_back(Device{id, remote / id, false});
  }

  const fs::path local = local_dir();
  if (::stat(local.c_str(), &st) != 0) {
    if (is_refusal(errno)) return std::unexpected(CollectError::Denied{local});
  } else if (S_ISDIR(st.st_mode)) {
    devices.push_back(Device{"local", local, true});
  }
  return devices;
}

std::expected<std::vector<StreamFile>, CollectError> stream_files(const fs::path& folder) {
  std::vector<StreamFile> files;
  DirHandle dir(::opendir(folder.c_str()));
  if (!dir) {
    if (errno == ENOENT) return files;
    return std::unexpected(CollectError::io(folder, last_error()));
  }
  const int dir_fd = ::dirfd(dir.get());
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (!entry) {
      if (errno != 0) return std::unexpected(CollectError::io(folder, last_error()));
      break;
    }
    // Hidden files (and "." and "..") are never stream files; a leading "."
    // is ASCII, so the check needs no decoding of the rest of the name.
    if (entry->d_name[0] == '.') continue;
    struct stat st {};
    if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;  // removed since the listing
      return std::unexpected(CollectError::io(folder / entry->d_name, last_error()));
    }
    if (!S_ISREG(st.st_mode)) continue;
    files.push_back(StreamFile{folder / entry->d_name, static_cast<std::int64_t>(st.st_mtim.tv_sec),
                               static_cast<std::uint32_t>(st.st_mtim.tv_nsec), static_cast<std::int64_t>(st.st_size),
                               static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)});
  }
  std::stable_sort(files.begin(), files.end(), [](const StreamFile& a, const StreamFile& b) {
    return a.mtime_s != b.mtime_s ? a.mtime_s < b.mtime_s : a.mtime_ns < b.mtime_ns;
  });
  return files;
}

}  // namespace collector::discover
