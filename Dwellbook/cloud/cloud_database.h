// The cloud database as cloud sync uses it: the account's state, one record
// zone, saving records with one result per record, and reading the zone's
// records back in answers of limited size. On this machine it is a record
// folder (folder_database.h); tests steer one through testing/.
//
// Every call answers exactly once, later, on the thread that made the call
// (never inside the call), unless the database is destroyed first.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace dwellbook::cloud {

enum class AccountStatus {
  kAvailable,
  kNoAccount,
  kRestricted,
  kCouldNotDetermine,
  kTemporarilyUnavailable,
};

// Error codes the writer acts on.
inline constexpr int kZoneNotFound = 26;     // the zone does not exist
inline constexpr int kUserDeletedZone = 28;  // the user deleted the zone
// The zone's place holds what must never be taken for the zone: a symbolic
// link (nothing is read or written through it), or a file that is no
// folder. Not passing trouble: it stays until the user moves it away.
inline constexpr int kZoneIsLink = 1001;
inline constexpr int kZoneNotAFolder = 1002;

struct CloudError {
  int code = 0;             // one of the codes above, or 0 for any other failure
  std::string description;  // for the log: "Zone not found", "sync folder ...: No such file or directory"
  friend bool operator==(const CloudError&, const CloudError&) = default;
};

// Field values of a record.
struct Date {
  double secondsSince1970 = 0;
  friend bool operator==(const Date&, const Date&) = default;
};
struct Bytes {
  std::string data;
  friend bool operator==(const Bytes&, const Bytes&) = default;
};
// A file carried beside the record. On saving, a file of this machine the
// database reads; on reading, where the record keeps it (its contents come in
// ChangedRecord::assets).
struct Asset {
  std::filesystem::path file;
  friend bool operator==(const Asset&, const Asset&) = default;
};
using FieldValue = std::variant<std::string, std::int64_t, Date, Bytes, Asset>;
using Fields = std::map<std::string, FieldValue, std::less<>>;

struct Record {
  std::string type;  // "Device", "Day", "App", "Overrides"
  std::string name;  // unique in the zone
  Fields fields;
  friend bool operator==(const Record&, const Record&) = default;
};

// The outcome of saving one record: no error means saved.
struct RecordSaveResult {
  std::string name;
  std::optional<CloudError> error;
};

// One changed record of a zone: the record, or why it could not be read.
struct ChangedRecord {
  std::string name;
  std::expected<Record, CloudError> record;
  // The contents of the record's asset fields, by field, read by the
  // database off the caller's thread (a file of the zone is outside input: it
  // may be a FIFO, a link, or of any size), or why one could not be read.
  std::map<std::string, std::expected<std::string, std::string>, std::less<>> assets;
  // Fields of the record that could not be read, each with why
  // ("blob: not base64"), for the log.
  std::vector<std::string> leftOut;
};

// One answer of a zone read: records changed since the token given, the
// names of deleted records, the token to ask from next, and whether more
// changes are waiting.
struct ZoneChanges {
  std::vector<ChangedRecord> changed;
  std::vector<std::string> deleted;
  std::string token;
  bool moreComing = false;
};

template <class T>
using Reply = std::function<void(std::expected<T, CloudError>)>;

class CloudDatabase {
 public:
  virtual ~CloudDatabase() = default;

  // Whether an account is there to sync with.
  virtual void accountStatus(Reply<AccountStatus> reply) = 0;

  // Creates the zone `zone` (saving one that exists succeeds).
  virtual void saveZone(const std::string& zone, Reply<void> reply) = 0;

  // Saves every record, each on its own: a record replaces the zone's record
  // of the same name whole. The reply is either the failure of the whole call
  // or one result per record, in any order. Asset files are read during the
  // call; the caller may remove them once it has the reply.
  virtual void saveRecords(const std::string& zone, std::vector<Record> records,
                           Reply<std::vector<RecordSaveResult>> reply) = 0;

  // The zone's records changed since `token` (every record when none),
  // carrying only the fields named in `desiredKeys`. A zone that does not
  // exist is the error kZoneNotFound.
  virtual void zoneChanges(const std::string& zone, std::optional<std::string> token,
                           std::vector<std::string> desiredKeys, Reply<ZoneChanges> reply) = 0;

  // The names of the zone's records that read whole, their assets included:
  // a record this machine saved that is missing here was truncated or deleted
  // since, and must be saved again. A zone that does not exist is the error
  // kZoneNotFound.
  virtual void recordNames(const std::string& zone, Reply<std::vector<std::string>> reply) = 0;
};

}  // namespace dwellbook::cloud
