#include "Dwellbook/cloud/folder_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>

#include "Dwellbook/cloud/record_file.h"
#include "Dwellbook/cloud/zone_folder.h"
#include "util/atomic_file.h"
#include "util/json.h"

namespace dwellbook::cloud::folderfiles {
namespace {

namespace fs = std::filesystem;

// A file of this machine that a record carries (a day's blob waiting in the
// temporary folder, an app's icon).
std::expected<std::string, std::string> readOwnAsset(const fs::path& path) {
  return util::read_regular_file(path, recordfile::kMaxAssetFileBytes, util::Links::kRefuse);
}

// The asset files in the zone, by the prefix of their record. One listing
// serves a whole batch: reading each old record to find its assets would
// double the cost of a save.
std::map<std::string, std::vector<std::string>, std::less<>> assetsByRecord(const std::vector<std::string>& files) {
  std::map<std::string, std::vector<std::string>, std::less<>> out;
  for (const std::string& file : files) {
    if (!file.ends_with(".asset")) continue;
    const std::size_t dot = file.find('.');  // encoded record names hold no dot
    out[file.substr(0, dot + 1)].push_back(file);
  }
  return out;
}

std::optional<CloudError> saveOne(const ZoneFolder& zone, Record record, const std::vector<std::string>& before) {
  std::set<std::string> kept;
  for (auto& [field, value] : record.fields) {
    auto* asset = std::get_if<Asset>(&value);
    if (asset == nullptr) continue;
    auto bytes = readOwnAsset(asset->file);
    if (!bytes) return CloudError{0, "asset " + field + ": " + bytes.error()};
    const std::string name = recordfile::assetFileName(record.name, field);
    if (auto written = zone.write(name, *bytes); !written) {
      return CloudError{0, "asset " + field + ": " + written.error()};
    }
    asset->file = name;
    kept.insert(name);
  }
  if (auto written = zone.write(recordfile::fileName(record.name), recordfile::write(record)); !written) {
    return CloudError{0, written.error()};
  }
  // Assets the record no longer has (a day blob that shrank back into the
  // record) would otherwise stay in the folder for good.
  for (const auto& old : before) {
    if (!kept.contains(old)) zone.remove(old);
  }
  return std::nullopt;
}

bool assetInReach(const ZoneFolder& zone, const fs::path& file) {
  const auto st = zone.status(file.filename().string());
  return st && S_ISREG(st->st_mode) && static_cast<std::uintmax_t>(st->st_size) <= recordfile::kMaxAssetFileBytes;
}

std::int64_t nanoseconds(const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

// What tells one version of a file from another: a file replaced has
// another inode, one written in place another change time.
std::optional<WholeRecords::Stamp> stampOf(const ZoneFolder& zone, const std::string& file) {
  const auto st = zone.status(file);
  if (!st || !S_ISREG(st->st_mode)) return std::nullopt;
  return WholeRecords::Stamp{static_cast<std::uint64_t>(st->st_dev), static_cast<std::uint64_t>(st->st_ino),
                             static_cast<std::int64_t>(st->st_size), nanoseconds(st->st_mtim),
                             nanoseconds(st->st_ctim)};
}

// Whether the record file reads whole and every asset it names is a regular
// file in reach. (A field of a kind this version does not know is a newer
// writer's, not damage.) A file found whole before and not changed since is
// not read again; its assets are looked at every time.
bool readsWhole(const ZoneFolder& zone, const std::string& file, WholeRecords& known) {
  const std::string key = (zone.path() / file).string();
  const auto stamp = stampOf(zone, file);  // before the read: a change during it shows next time
  if (!stamp) return false;
  auto inReach = [&zone](const fs::path& asset) { return assetInReach(zone, asset); };
  if (auto it = known.files.find(key); it != known.files.end() && it->second.stamp == *stamp) {
    return std::all_of(it->second.assets.begin(), it->second.assets.end(), inReach);
  }
  known.files.erase(key);
  auto text = zone.read(file, recordfile::kMaxRecordFileBytes);
  if (!text) return false;
  auto record = recordfile::read(*text, zone.path());
  if (!record) return false;
  WholeRecords::Entry entry{*stamp, {}};
  for (const auto& [field, value] : record->fields) {
    if (const Asset* asset = std::get_if<Asset>(&value)) entry.assets.push_back(asset->file);
  }
  if (!std::all_of(entry.assets.begin(), entry.assets.end(), inReach)) return false;
  known.files.insert_or_assign(key, std::move(entry));
  return true;
}

// Removes the temporary files of writes that never reached their rename (the
// writer was killed): a regular file under the writer's own temporary name
// for a record or an asset, last written more than kStaleTemporary before
// `now`. A write under way keeps touching its file, and no write takes
// minutes; anything else of the zone is left alone.
void removeStaleTemporaries(const ZoneFolder& zone, const std::vector<std::string>& files, std::int64_t nowNs) {
  const std::int64_t staleNs = std::chrono::duration_cast<std::chrono::nanoseconds>(kStaleTemporary).count();
  for (const std::string& file : files) {
    const auto target = util::temporary_target(file);
    if (!target || !(recordfile::recordName(*target) || target->ends_with(".asset"))) continue;
    const auto st = zone.status(file);
    if (st && S_ISREG(st->st_mode) && nowNs - nanoseconds(st->st_mtim) > staleNs) zone.remove(file);
  }
}

}  // namespace

std::expected<AccountStatus, CloudError> accountStatus(const std::optional<fs::path>& root) {
  if (!root) return AccountStatus::kNoAccount;
  std::error_code ec;
  if (!fs::is_directory(*root, ec)) {
    // An unmounted or unsynced folder is passing trouble: the round retries.
    return std::unexpected(ec ? CloudError{0, root->string() + ": " + ec.message()}
                              : CloudError{0, root->string() + ": not a folder"});
  }
  return AccountStatus::kAvailable;
}

std::expected<void, CloudError> saveZone(const std::optional<fs::path>& root, const std::string& zone) {
  auto opened = ZoneFolder::open(root, zone, true);
  if (!opened) return std::unexpected(opened.error());
  return {};
}

std::expected<std::vector<RecordSaveResult>, CloudError> saveRecords(const std::optional<fs::path>& root,
                                                                        const std::string& zone,
                                                                        std::vector<Record> records) {
  auto opened = ZoneFolder::open(root, zone);
  if (!opened && opened.error().code != kZoneNotFound) return std::unexpected(opened.error());
  std::map<std::string, std::vector<std::string>, std::less<>> assets;
  if (opened) {
    auto files = opened->fileNames();
    if (!files) return std::unexpected(files.error());
    assets = assetsByRecord(*files);
  }
  std::vector<RecordSaveResult> results;
  results.reserve(records.size());
  static const std::vector<std::string> kNone;
  for (auto& record : records) {
    std::string name = record.name;
    auto it = assets.find(recordfile::assetPrefix(name));
    const std::vector<std::string>& before = it == assets.end() ? kNone : it->second;
    std::optional<CloudError> error = opened ? saveOne(*opened, std::move(record), before) : opened.error();
    results.push_back({std::move(name), std::move(error)});
  }
  return results;
}

std::expected<ZoneChanges, CloudError> zoneChanges(const std::optional<fs::path>& root, const std::string& zone,
                                                     const std::optional<std::string>& token,
                                                     const std::vector<std::string>& desiredKeys,
                                                     std::size_t perAnswer) {
  auto opened = ZoneFolder::open(root, zone);
  if (!opened) return std::unexpected(opened.error());
  auto names = opened->fileNames();
  if (!names) return std::unexpected(names.error());

  // The token is the file name of the last record answered: the zone is read
  // in file-name order, from no token on to its end.
  std::vector<std::pair<std::string, std::string>> files;  // file name, record name
  for (std::string& file : *names) {
    if (token && file <= *token) continue;
    if (auto name = recordfile::recordName(file)) files.emplace_back(std::move(file), std::move(*name));
  }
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
    auto text = opened->read(file, recordfile::kMaxRecordFileBytes);
    if (!text) {
      changed.record = std::unexpected(CloudError{0, text.error()});
      changes.changed.push_back(std::move(changed));
      continue;
    }
    std::vector<recordfile::LeftOut> leftOut;
    auto record = recordfile::read(*text, opened->path(), &leftOut);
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
      if (const Asset* asset = std::get_if<Asset>(&value)) {
        changed.assets.emplace(field, opened->read(asset->file.filename().string(), recordfile::kMaxAssetFileBytes));
      }
    }
    changed.record = std::move(*record);
    changes.changed.push_back(std::move(changed));
  }
  return changes;
}

std::expected<std::vector<std::string>, CloudError> recordNames(const std::optional<fs::path>& root,
                                                                  const std::string& zone, WholeRecords& known,
                                                                  std::chrono::system_clock::time_point now) {
  auto opened = ZoneFolder::open(root, zone);
  if (!opened) return std::unexpected(opened.error());
  auto files = opened->fileNames();
  if (!files) return std::unexpected(files.error());
  removeStaleTemporaries(*opened, *files,
                         std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count());
  std::vector<std::string> names;
  for (const std::string& file : *files) {
    auto name = recordfile::recordName(file);
    if (name && readsWhole(*opened, file, known)) names.push_back(std::move(*name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace dwellbook::cloud::folderfiles
