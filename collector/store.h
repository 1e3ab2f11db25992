// The history database (history.sqlite): raw focus events of every device,
// the intervals stitched from them or restored from the cloud, and the cloud
// records already uploaded. `Store` is the only way into the file.
//
// One `Store` holds one SQLite connection and is used by one thread at a time
// (the kit's store lock guarantees it). Two processes may open the same file:
// the write-ahead log lets readers work while one writer writes (or holds
// the write lock without writing), and a call that writes on its own waits up
// to 10 s for another writer. A batch never waits: it takes the write lock at
// its start or fails at once, so that its caller decides how long to try.
// The write-ahead log (history.sqlite-wal) is cut back after a commit that
// left more than kWalLimitBytes in it (a first collect of years of history
// writes hundreds of megabytes through it).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "collector/focus.h"
#include "collector/stitch.h"

namespace collector::store {

// A failure of the database. `message` is SQLite's own text (for example
// "database is locked"); `code` its extended result code, SQLITE_MISMATCH (20)
// when a column held a value of the wrong type.
struct StoreError {
  int code = 0;
  std::string message;

  // Another connection held a lock the call needed ("database is locked",
  // SQLITE_BUSY and its extended codes): the same call may succeed later.
  bool busy() const { return (code & 0xff) == 5; }
};

template <class T>
using Result = std::expected<T, StoreError>;

// Device kinds as stored: "mac" for a Mac, "ios" for every other device.
enum class Kind { Iphone, Mac };

// The size the write-ahead log is cut back to after a commit: to nothing
// right away when no other connection still reads from it, else to this
// bound at this connection's next commit.
inline constexpr std::int64_t kWalLimitBytes = 4 << 20;

// One stored focus event as the raw request reports it.
struct RawFocus {
  std::string device;
  std::int64_t ms = 0;  // cf_to_unix_us(cf) / 1000, truncated toward zero
  std::string bundle;
  bool fg = false;
  friend bool operator==(const RawFocus&, const RawFocus&) = default;
};

struct StoredInterval {
  std::string device;
  std::string app;
  std::int64_t start_us = 0;
  std::int64_t duration_us = 0;  // end_us - start_us
  bool is_mac = false;
  friend bool operator==(const StoredInterval&, const StoredInterval&) = default;
};

// An interval as `each_interval` hands it over: the texts point into the
// database's row and are valid only during the call.
struct IntervalView {
  std::string_view device;
  std::string_view app;
  std::int64_t start_us = 0;
  std::int64_t end_us = 0;
  bool is_mac = false;
};

struct DeviceSpan {
  std::string device;
  bool is_mac = false;
  std::int64_t latest_end_us = 0;
  std::int64_t earliest_start_us = 0;
  friend bool operator==(const DeviceSpan&, const DeviceSpan&) = default;
};

struct DayFingerprint {
  std::string device;
  bool is_mac = false;
  std::int64_t day = 0;  // whole UTC days since 1970
  std::int64_t count = 0;
  std::int64_t fingerprint = 0;
  friend bool operator==(const DayFingerprint&, const DayFingerprint&) = default;
};

// One interval of a device's day, as the outbox packs it.
struct DayInterval {
  std::int64_t start_us = 0;
  std::int64_t end_us = 0;
  std::string app;
  friend bool operator==(const DayInterval&, const DayInterval&) = default;
};

// An app seen in some interval, with the kind of the device it was used on.
struct KindApp {
  bool is_mac = false;
  std::string app;
  friend bool operator==(const KindApp&, const KindApp&) = default;
  friend auto operator<=>(const KindApp&, const KindApp&) = default;
};

struct Counts {
  std::int64_t focus = 0;      // rows in `focus`
  std::int64_t intervals = 0;  // rows in `interval`
  friend bool operator==(const Counts&, const Counts&) = default;
};

// (cloud record name, hash of the content the cloud acknowledged)
using SentRecord = std::pair<std::string, std::int64_t>;

class Store {
 public:
  // Opens (creating when missing) and migrates the database at `path` (URI
  // file names allowed). Rebuilds every device's stitched intervals when they
  // were made by other stitching rules. Any failure closes the connection and
  // is returned; nothing stays open.
  static Result<Store> open(const std::filesystem::path& path);

  Store(Store&&) noexcept;
  Store& operator=(Store&&) noexcept;
  ~Store();

  // Stores the device row (its kind updated) and every event with cf >= 0
  // not stored yet, in one transaction. Returns the earliest cf among the
  // events that were new, or nothing when none was. On failure nothing of the
  // call stays.
  Result<std::optional<double>> insert(std::string_view device, Kind kind,
                                       std::span<const focus::FocusEvent> events);

  // Rebuilds the device's stitched intervals from `since` (cf of the earliest
  // event that may have changed its history) on, in one transaction; on
  // failure the intervals stay as they were.
  Result<void> restitch(std::string_view device, double since);

  // Deletes every stitched interval and rebuilds every device from the
  // beginning; returns the first failure (devices rebuilt before it stay).
  Result<void> restitch_all();

  Result<Counts> counts();

  // Makes the calls that follow, up to end_batch, one transaction, so that
  // another connection sees all of their changes or none of them. Each call
  // inside still succeeds or fails alone (a failed call undoes only itself).
  // Takes the database's write lock at once, so that no call inside waits
  // for another connection; when another connection holds it, fails at once
  // with a busy error ("database is locked") and no batch is open.
  Result<void> begin_batch();
  // Commits the batch. When that fails, all of the batch is rolled back.
  // When an insert or restitch inside failed in a way that made SQLite undo
  // the whole batch at once (a full disk, an I/O error), the error is that
  // call's own ("database or disk is full").
  Result<void> end_batch();

  // Latest interval end / start of the devices of `kind`; nothing when the
  // kind has no interval.
  Result<std::optional<std::int64_t>> latest_end(Kind kind);
  Result<std::optional<std::int64_t>> latest_start(Kind kind);
  // Earliest start of a stitched (not restored) interval of `kind`.
  Result<std::optional<std::int64_t>> first_collected(Kind kind);

  // One span per device that has at least one interval, by device id.
  Result<std::vector<DeviceSpan>> device_spans();
  // The device's intervals starting within UTC day `day`, by start.
  Result<std::vector<DayInterval>> day_intervals(std::string_view device, std::int64_t day);
  // Per device and UTC day with intervals, by device then day.
  Result<std::vector<DayFingerprint>> day_fingerprints();
  // Each distinct (device kind, app) pair of all intervals once.
  Result<std::vector<KindApp>> apps();

  // Record name -> acknowledged hash.
  Result<std::map<std::string, std::int64_t>> sent();
  // Stores every pair (replacing a name's earlier hash) in one transaction.
  Result<void> mark_sent(std::span<const SentRecord> records);
  Result<void> forget_sent();

  // Stores restored intervals (source 1) for the device in one transaction,
  // registering the device with `kind` unless it exists. Intervals of no
  // length, or overlapping a stitched interval of the device, are skipped;
  // an existing (device, start, app) row stays. Returns the rows inserted.
  Result<std::int64_t> import(std::string_view device, Kind kind, std::span<const stitch::Interval> intervals);

  // Whether any interval of the device starts within UTC day `day`.
  Result<bool> has_day(std::string_view device, std::int64_t day);

  // Focus events of devices of `kind` from one millisecond before `from_ms`
  // up to (not including) `to_ms`, by cf, bundle, fg.
  Result<std::vector<RawFocus>> changes(Kind kind, std::int64_t from_ms, std::int64_t to_ms);

  // Intervals overlapping [from_us, to_us) of the devices whose kind is in
  // `wanted`, by device then start (then app), read in one snapshot. Served
  // by the indexes: a day costs about the same anywhere in years of history.
  Result<std::vector<StoredInterval>> intervals(std::span<const Kind> wanted, std::int64_t from_us,
                                                std::int64_t to_us);
  // The same intervals handed to `visit` one at a time, in the same order,
  // without copying them (the view's texts live only during the call). On a
  // failure the intervals visited so far are all the caller gets.
  Result<void> each_interval(std::span<const Kind> wanted, std::int64_t from_us, std::int64_t to_us,
                             const std::function<void(const IntervalView&)>& visit);

  // Lets SQLite give back the memory the connection can spare; never fails.
  void shrink();

  struct Impl;

 private:
  explicit Store(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// "mac" or "ios".
std::string_view kind_text(Kind kind);

}  // namespace collector::store
