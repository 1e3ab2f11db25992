// How the record folder keeps one record: a JSON file named after the record,
// its assets as files beside it. Record folders are shared with other
// machines through file-sync services, so everything read here is outside
// input: a file that does not read as a record is an error, never a crash,
// and an asset may only name a file inside the zone's own folder.
//
// A record file:
//   {"fields":{"count":{"int":12},"day":{"text":"2025-03-01"},
//              "blob":{"bytes":"<base64>"},"lastDataAt":{"date":1.7e9},
//              "icon":{"asset":"app_x.icon.asset"}},
//    "name":"day_...","type":"Day","v":1}
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Dwellbook/cloud/cloud_database.h"

namespace dwellbook::cloud::recordfile {

// The largest record file read: the largest real one is a day whose blob of
// 900000 bytes sits in the record as base64, about 1.2 MB.
inline constexpr std::size_t kMaxRecordFileBytes = 8u << 20;
// The largest asset read: a day's blob is refused once it inflates past
// 4 MiB, so a larger asset cannot hold a day; a real one is a few KiB, an
// app's icon well under 1 MB.
inline constexpr std::size_t kMaxAssetFileBytes = 8u << 20;

// The file of record `name`: the name with every byte other than ASCII
// letters, digits, "_" and "-" written as %XX, then ".json". Distinct names
// give distinct files, and no file name holds a path separator or a dot of
// its own.
std::string fileName(std::string_view recordName);

// The record name of a record file's name; none for any other name (".tmp"
// files, assets, foreign files, ".json" of an empty name).
std::optional<std::string> recordName(std::string_view fileName);

// The file of one asset field of record `name`:
// "<encoded name>.<encoded field>.asset".
std::string assetFileName(std::string_view recordName, std::string_view field);

// The file name prefix shared by every asset of record `name`.
std::string assetPrefix(std::string_view recordName);

// The longest file name the file systems under a record folder take
// (NAME_MAX), in bytes.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// The longest file name record `name` takes in the zone: its record file or,
// with `assetField`, that asset beside it, while each is written under its
// temporary name (util::write_file_atomically's). A record whose longest name
// exceeds kMaxFileNameBytes cannot be saved.
std::size_t longestFileName(std::string_view recordName, std::string_view assetField = {});

// The record as file text; an asset is written as the name of its file (the
// caller has put that file beside the record).
std::string write(const Record& record);

// Reads a record file's text. Assets come back as paths inside `zoneDir`.
// Fails on text that is not a JSON object with "type", "name" and "fields";
// a field whose value cannot be read (a kind this version does not know, bad
// base64, an asset naming anything but a plain file name) is left out, and
// when `leftOut` is given, noted there as its name and why ("not base64").
struct LeftOut {
  std::string field;
  std::string why;
};
std::expected<Record, std::string> read(std::string_view text, const std::filesystem::path& zoneDir,
                                        std::vector<LeftOut>* leftOut = nullptr);

}  // namespace dwellbook::cloud::recordfile
