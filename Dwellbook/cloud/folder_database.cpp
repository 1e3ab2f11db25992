#include "Dwellbook/cloud/folder_database.h"

#include <QMetaObject>
#include <algorithm>
#include <map>
#include <set>
#include <system_error>

#include "Dwellbook/cloud/record_file.h"
#include "Dwellbook/platform/settings.h"
#include "Dwellbook/platform/settings_keys.h"
#include "util/atomic_file.h"
#include "util/thread_pool.h"

namespace dwellbook::cloud {
namespace {

namespace fs = std::filesystem;

CloudError failure(const fs::path& path, const std::error_code& ec) { return {0, path.string() + ": " + ec.message()}; }

CloudError zoneNotFound() { return {kZoneNotFound, "Zone not found"}; }

CloudError notSignedIn() { return {0, "no record folder is set"}; }

// A zone name must name a folder right inside the record folder.
std::expected<fs::path, CloudError> zoneDir(const std::optional<fs::path>& root, const std::string& zone) {
  if (!root) return std::unexpected(notSignedIn());
  if (zone.empty() || zone == "." || zone == ".." || zone.find('/') != std::string::npos) {
    return std::unexpected(CloudError{0, "bad zone name \"" + zone + "\""});
  }
  return *root / zone;
}

std::expected<AccountStatus, CloudError> accountStatusIn(const std::optional<fs::path>& root) {
  if (!root) return AccountStatus::kNoAccount;
  std::error_code ec;
  if (!fs::is_directory(*root, ec)) {
    // An unmounted or unsynced folder is passing trouble: the round retries.
    return std::unexpected(ec ? failure(*root, ec) : CloudError{0, root->string() + ": not a folder"});
  }
  return AccountStatus::kAvailable;
}

std::expected<void, CloudError> saveZoneIn(const std::optional<fs::path>& root, const std::string& zone) {
  auto dir = zoneDir(root, zone);
  if (!dir) return std::unexpected(dir.error());
  std::error_code ec;
  fs::create_directory(*dir, ec);
  if (ec) return std::unexpected(failure(*dir, ec));
  if (!fs::is_directory(*dir, ec)) return std::unexpected(CloudError{0, dir->string() + ": not a folder"});
  return {};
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
    auto bytes = util::read_file(asset->file);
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

std::expected<std::vector<RecordSaveResult>, CloudError> saveRecordsIn(const std::optional<fs::path>& root,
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

std::expected<ZoneChanges, CloudError> zoneChangesIn(const std::optional<fs::path>& root, const std::string& zone,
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
  for (std::size_t i = 0; i < count; ++i) {
    auto& [file, name] = files[i];
    auto text = util::read_file(*dir / file);
    if (!text) {
      changes.changed.push_back({std::move(name), std::unexpected(CloudError{0, text.error()})});
      continue;
    }
    auto record = recordfile::read(*text, *dir);
    if (!record) {
      changes.changed.push_back({std::move(name), std::unexpected(CloudError{0, file + ": " + record.error()})});
      continue;
    }
    if (!desiredKeys.empty()) {
      std::erase_if(record->fields, [&](const auto& field) {
        return std::find(desiredKeys.begin(), desiredKeys.end(), field.first) == desiredKeys.end();
      });
    }
    changes.changed.push_back({std::move(name), std::move(*record)});
  }
  return changes;
}

}  // namespace

FolderDatabase::FolderDatabase(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), worker_(std::make_unique<util::ThreadPool>(1)) {}

FolderDatabase::~FolderDatabase() {
  // Joined before the QObject goes: a finishing job may still post its reply
  // to this object, which then drops it.
  worker_.reset();
}

void FolderDatabase::setRoot(std::optional<std::filesystem::path> root) { options_.root = std::move(root); }

template <class T, class Work>
void FolderDatabase::run(Work work, Reply<T> reply) {
  worker_->post([this, work = std::move(work), reply = std::move(reply)]() mutable {
    std::expected<T, CloudError> result = work();
    QMetaObject::invokeMethod(
        this, [reply = std::move(reply), result = std::move(result)]() mutable { reply(std::move(result)); },
        Qt::QueuedConnection);
  });
}

void FolderDatabase::accountStatus(Reply<AccountStatus> reply) {
  run<AccountStatus>([root = options_.root] { return accountStatusIn(root); }, std::move(reply));
}

void FolderDatabase::saveZone(const std::string& zone, Reply<void> reply) {
  run<void>([root = options_.root, zone] { return saveZoneIn(root, zone); }, std::move(reply));
}

void FolderDatabase::saveRecords(const std::string& zone, std::vector<Record> records,
                                 Reply<std::vector<RecordSaveResult>> reply) {
  run<std::vector<RecordSaveResult>>(
      [root = options_.root, zone, records = std::move(records)]() mutable {
        return saveRecordsIn(root, zone, std::move(records));
      },
      std::move(reply));
}

void FolderDatabase::zoneChanges(const std::string& zone, std::optional<std::string> token,
                                 std::vector<std::string> desiredKeys, Reply<ZoneChanges> reply) {
  run<ZoneChanges>(
      [root = options_.root, zone, token = std::move(token), keys = std::move(desiredKeys),
       perAnswer = options_.changesPerAnswer] { return zoneChangesIn(root, zone, token, keys, perAnswer); },
      std::move(reply));
}

void followFolderSetting(platform::Settings& settings, FolderDatabase& database) {
  const QString key = QString::fromLatin1(platform::keys::kCloudFolder);
  auto apply = [&settings, &database, key] {
    auto folder = settings.text(key);
    database.setRoot(folder ? std::optional<std::filesystem::path>(folder->toStdString()) : std::nullopt);
  };
  apply();
  QObject::connect(&settings, &platform::Settings::changed, &database, [apply, key](const QString& changed) {
    if (changed == key) apply();
  });
}

}  // namespace dwellbook::cloud
