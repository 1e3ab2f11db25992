#include "Dwellbook/cloud/folder_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>
#include <system_error>

#include "Dwellbook/cloud/record_file.h"
#include "util/atomic_file.h"
#include "util/json.h"

namespace dwellbook::cloud::folderfiles {
namespace {

namespace fs = std::filesystem;

CloudError failure(const fs::path& path, const std::error_code& ec) { return {0, path.string() + ": " + ec.message()}; }

CloudError zoneNotFound() { return {kZoneNotFound, "Zone not found"}; }

CloudError notSignedIn() { return {0, "no record folder is set"}; }

std::expected<std::string, std::string> readRecordFile(const fs::path& path) {
  return util::read_regular_file(path, recordfile::kMaxRecordFileBytes, util::Links::kRefuse);
}

std::expected<std::string, std::string> readAsset(const fs::path& path) {
  return util::read_regular_file(path, recordfile::kMaxAssetFileBytes, util::Links::kRefuse);
}

// A zone name must name a folder right inside the record folder.
std::expected<fs::path, CloudError> zoneDir(const std::optional<fs::path>& root, const std::string& zone) {
  if (!root) return std::unexpected(notSignedIn());
  if (zone.empty() || zone == "." || zone == ".." || zone.find('/') != std::string::npos) {
    return std::unexpected(CloudError{0, "bad zone name \"" + zone + "\""});
  }
  return *root / zone;
}

// The asset files in the zone, by the prefix of their record. One listing
// serves a whole batch: reading each old record to find its assets would
// double the cost of a save.
std::map<std::string, std::vector<std::string>, std::less<>> assetsByRecord(const fs::path& dir) {
  std::map<std::string, std::vector<std::string>, std::less<>> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string file = it->path().filename().string();
    if (!file.ends_with(".asset")) continue;
    const std::size_t dot = file.find('.');  // encoded record names hold no dot
    out[file.substr(0, dot + 1)].push_back(std::move(file));
  }
  return out;
}

std::optional<CloudError> saveOne(const fs::path& dir, Record record, const std::vector<std::string>& before) {
  std::set<std::string> kept;
  for (auto& [field, value] : record.fields) {
    auto* asset = std::get_if<Asset>(&value);
    if (asset == nullptr) continue;
    auto bytes = readAsset(asset->file);
    if (!bytes) return CloudError{0, "asset " + field + ": " + bytes.error()};
    const std::string name = recordfile::assetFileName(record.name, field);
    if (auto written = util::write_file_atomically(dir / name, *bytes); !written) return CloudError{0, written.error()};
    asset->file = name;
    kept.insert(name);
  }
  if (auto written = util::write_file_atomically(dir / recordfile::fileName(record.name), recordfile::write(record));
      !written) {
    return CloudError{0, written.error()};
  }
  // Assets the record no longer has (a day blob that shrank back into the
  // record) would otherwise stay in the folder for good.
  for (const auto& old : before) {
    if (!kept.contains(old)) {
      std::error_code ec;
      fs::remove(dir / old, ec);
    }
  }
  return std::nullopt;
}

bool assetInReach(const fs::path& file) {
  std::error_code ec;
  const auto status = fs::symlink_status(file, ec);
  if (ec || !fs::is_regular_file(status)) return false;
  const auto size = fs::file_size(file, ec);
  return !ec && size <= recordfile::kMaxAssetFileBytes;
}

// What tells one version of a file from another: a file replaced has
// another inode, one written in place another change time.
std::optional<WholeRecords::Stamp> stampOf(const fs::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return WholeRecords::Stamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                             static_cast<std::int64_t>(st.st_size),
                             static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                             static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

// Whether the record file reads whole and every asset it names is a regular
// file in reach. (A field of a kind this version does not know is a newer
// writer's, not damage.) A file found whole before and not changed since is
// not read again; its assets are looked at every time.
bool readsWhole(const fs::path& dir, const std::string& file, WholeRecords& known) {
  const fs::path path = dir / file;
  const auto stamp = stampOf(path);  // before the read: a change during it shows next time
  if (!stamp) return false;
  if (auto it = known.files.find(path.string()); it != known.files.end() && it->second.stamp == *stamp) {
    return std::all_of(it->second.assets.begin(), it->second.assets.end(), assetInReach);
  }
  known.files.erase(path.string());
  auto text = readRecordFile(path);
  if (!text) return false;
  auto record = recordfile::read(*text, dir);
  if (!record) return false;
  WholeRecords::Entry entry{*stamp, {}};
  for (const auto& [field, value] : record->fields) {
    if (const Asset* asset = std::get_if<Asset>(&value)) entry.assets.push_back(asset->file);
  }
  if (!std::all_of(entry.assets.begin(), entry.assets.end(), assetInReach)) return false;
  known.files.insert_or_assign(path.string(), std::move(entry));
  return true;
}

}  // namespace

std::expected<AccountStatus, CloudError> accountStatus(const std::optional<fs::path>& root) {
  if (!root) return AccountStatus::kNoAccount;
  std::error_code ec;
  if (!fs::is_directory(*root, ec)) {
    // An unmounted or unsynced folder is passing trouble: the round retries.
    return std::unexpected(ec ? failure(*root, ec) : CloudError{0, root->string() + ": not a folder"});
  }
  return AccountStatus::kAvailable;
}

std::expected<void, CloudError> saveZone(const std::optional<fs::path>& root, const std::string& zone) {
  auto dir = zoneDir(root, zone);
  if (!dir) return std::unexpected(dir.error());
  std::error_code ec;
  fs::create_directory(*dir, ec);
  if (ec) return std::unexpected(failure(*dir, ec));
  if (!fs::is_directory(*dir, ec)) return std::unexpected(CloudError{0, dir->string() + ": not a folder"});
  return {};
}

std::expected<std::vector<RecordSaveResult>, CloudError> saveRecords(const std::optional<fs::path>& root,
                                                                        const std::string& zone,
                                                                        std::vector<Record> records) {
  auto dir = zoneDir(root, zone);
  if (!dir) return std::unexpected(dir.error());
  std::error_code ec;
  const bool zoneThere = fs::is_directory(*dir, ec);
  std::vector<RecordSaveResult> results;
  results.reserve(records.size());
  const auto assets = zoneThere ? assetsByRecord(*dir) : decltype(assetsByRecord(*dir)){};
  static const std::vector<std::string> kNone;
  for (auto& record : records) {
    std::string name = record.name;
    auto it = assets.find(recordfile::assetPrefix(name));
    std::optional<CloudError> error =
        zoneThere ? saveOne(*dir, std::move(record), it == assets.end() ? kNone : it->second) : zoneNotFound();
    results.push_back({std::move(name), std::move(error)});
  }
  return results;
}

std::expected<ZoneChanges, CloudError> zoneChanges(const std::optional<fs::path>& root, const std::string& zone,
                                                     const std::optional<std::string>& token,
                                                     const std::vector<std::string>& desiredKeys,
                                                     std::size_t perAnswer) {
  auto dir = zoneDir(root, zone);
  if (!dir) return std::unexpected(dir.error());
  std::error_code ec;
  if (!fs::is_directory(*dir, ec)) return std::unexpected(zoneNotFound());

  // The token is the file name of the last record answered: the zone is read
  // in file-name order, from no token on to its end.
  std::vector<std::pair<std::string, std::string>> files;  // file name, record name
  for (fs::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string file = it->path().filename().string();
    if (token && file <= *token) continue;
    if (auto name = recordfile::recordName(file)) files.emplace_back(std::move(file), std::move(*name));
  }
  if (ec) return std::unexpected(failure(*dir, ec));
  std::sort(files.begin(), files.end());

  ZoneChanges changes;
  const std::size_t count = std::min(files.size(), std::max<std::size_t>(perAnswer, 1));
  changes.moreComing = count < files.size();
  changes.token = count > 0 ? files[count - 1].first : token.value_or("");
  auto desired = [&](std::string_view field) {
    return desiredKeys.empty() || std::find(desiredKeys.begin(), desiredKeys.end(), field) != desiredKeys.end();
  };
  for (std::size_t i = 0; i < count; ++i) {
    auto& [file, name] = files[i];
    ChangedRecord changed{std::move(name), std::unexpected(CloudError{}), {}, {}};
    auto text = readRecordFile(*dir / file);
    if (!text) {
      changed.record = std::unexpected(CloudError{0, text.error()});
      changes.changed.push_back(std::move(changed));
      continue;
    }
    std::vector<recordfile::LeftOut> leftOut;
    auto record = recordfile::read(*text, *dir, &leftOut);
    if (!record) {
      changed.record = std::unexpected(CloudError{0, file + ": " + record.error()});
      changes.changed.push_back(std::move(changed));
      continue;
    }
    std::erase_if(record->fields, [&](const auto& field) { return !desired(field.first); });
    for (const auto& [field, why] : leftOut) {
      // Names from the folder go to the log: quoted, so that they cannot
      // pass for log text of their own.
      if (desired(field)) changed.leftOut.push_back(util::json::write(util::json::Value(field)) + ": " + why);
    }
    for (const auto& [field, value] : record->fields) {
      if (const Asset* asset = std::get_if<Asset>(&value)) changed.assets.emplace(field, readAsset(asset->file));
    }
    changed.record = std::move(*record);
    changes.changed.push_back(std::move(changed));
  }
  return changes;
}

std::expected<std::vector<std::string>, CloudError> recordNames(const std::optional<fs::path>& root,
                                                                  const std::string& zone, WholeRecords& known) {
  auto dir = zoneDir(root, zone);
  if (!dir) return std::unexpected(dir.error());
  std::error_code ec;
  if (!fs::is_directory(*dir, ec)) return std::unexpected(zoneNotFound());
  std::vector<std::string> names;
  for (fs::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string file = it->path().filename().string();
    auto name = recordfile::recordName(file);
    if (name && readsWhole(*dir, file, known)) names.push_back(std::move(*name));
  }
  if (ec) return std::unexpected(failure(*dir, ec));
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace dwellbook::cloud::folderfiles
