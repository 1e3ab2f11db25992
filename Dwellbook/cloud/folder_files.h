// The file work of the record folder (folder_database.h), without threads:
// each call reads or writes the folder `root` (none: no account) and answers
// as the database's call of the same name does. Every file of the folder is
// outside input: record files and assets are read only when they are regular
// files (no FIFO, device or link) of at most recordfile::kMaxRecordFileBytes
// / kMaxAssetFileBytes; anything else is an error of that one record. Each
// call works in the zone's folder as it found it when it began, and never in
// a zone that is a link or no folder (zone_folder.h): kZoneIsLink or
// kZoneNotAFolder fails the call whole.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Dwellbook/cloud/cloud_database.h"

namespace dwellbook::cloud::folderfiles {

using Root = std::optional<std::filesystem::path>;

std::expected<AccountStatus, CloudError> accountStatus(const Root& root);
std::expected<void, CloudError> saveZone(const Root& root, const std::string& zone);
std::expected<std::vector<RecordSaveResult>, CloudError> saveRecords(const Root& root, const std::string& zone,
                                                                      std::vector<Record> records);
// At most `perAnswer` records (at least 1) in file-name order after `token`.
std::expected<ZoneChanges, CloudError> zoneChanges(const Root& root, const std::string& zone,
                                                   const std::optional<std::string>& token,
                                                   const std::vector<std::string>& desiredKeys, std::size_t perAnswer);

// The record files found whole before, by path, with what they were then:
// each round asks again, and reading every file of a large folder every hour
// would cost more than the round.
struct WholeRecords {
  struct Stamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    friend bool operator==(const Stamp&, const Stamp&) = default;
  };
  struct Entry {
    Stamp stamp;
    std::vector<std::filesystem::path> assets;
  };
  std::map<std::string, Entry> files;
};
// Also removes the temporary files of writes killed before their rename
// (util::write_file_atomically's names for a record or an asset) last
// written more than kStaleTemporary before `now`: synced to every machine,
// they would otherwise stay in the folder for good.
inline constexpr std::chrono::minutes kStaleTemporary{10};
std::expected<std::vector<std::string>, CloudError> recordNames(const Root& root, const std::string& zone,
                                                                WholeRecords& known,
                                                                std::chrono::system_clock::time_point now);

}  // namespace dwellbook::cloud::folderfiles
