// The file work of the record folder (folder_database.h), without threads:
// each call reads or writes the folder `root` (none: no account) and answers
// as the database's call of the same name does. Every file of the folder is
// outside input: record files and assets are read only when they are regular
// files (no FIFO, device or link) of at most recordfile::kMaxRecordFileBytes
// / kMaxAssetFileBytes; anything else is an error of that one record.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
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
std::expected<std::vector<std::string>, CloudError> recordNames(const Root& root, const std::string& zone);

}  // namespace dwellbook::cloud::folderfiles
