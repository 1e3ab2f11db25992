// Reading intervals: latest and earliest times, device spans, days and
// windows.

#include <algorithm>

#include "collector/store.h"
#include "collector/store_sqlite.h"

namespace collector::store {
namespace {

constexpr const char* kLatestEnd =
    "SELECT MAX(i.end_us) FROM interval i JOIN device d ON d.id = i.device WHERE d.kind = ?1";
constexpr const char* kLatestStart =
    "SELECT MAX(i.start_us) FROM interval i JOIN device d ON d.id = i.device WHERE d.kind = ?1";
constexpr const char* kFirstCollected =
    "SELECT MIN(i.start_us) FROM interval i JOIN device d ON d.id = i.device WHERE d.kind = ?1 AND i.source = 0";
constexpr const char* kDeviceSpans =
    "SELECT d.id, d.kind, MAX(i.end_us), MIN(i.start_us) FROM device d JOIN interval i ON i.device = d.id GROUP BY "
    "d.id";
constexpr const char* kDayIntervals =
    "SELECT start_us, end_us, app FROM interval WHERE device = ?1 AND start_us >= ?2 AND start_us < ?3 ORDER BY "
    "start_us";
constexpr const char* kHasDay =
    "SELECT EXISTS (SELECT 1 FROM interval WHERE device = ?1 AND start_us >= ?2 AND start_us < ?3)";
// A window is read device by device, each device's rows by start (then app,
// the key's order), in one read transaction. Which rows it reads depends on
// the window:
// - from the device's first interval up to the window's end ("whole"): a
//   window reaching back to the beginning, the export's above all;
// - else only the intervals that start less than kLongIntervalUs before the
//   window ("short"), plus the few longer ones through their own index
//   ("long"): a day or a week anywhere in years of history.
// Devices with at least one interval (which also makes a missing interval
// table an error, devices or not).
constexpr const char* kDevicesById =
    "SELECT id, kind FROM device d WHERE EXISTS (SELECT 1 FROM interval i WHERE i.device = d.id) ORDER BY id";
constexpr const char* kFirstStart = "SELECT MIN(start_us) FROM interval WHERE device = ?1";
constexpr const char* kWindowWhole =
    "SELECT start_us, end_us, app FROM interval NOT INDEXED WHERE device = ?1 AND start_us < ?2 AND end_us > ?3 "
    "ORDER BY start_us, app";
constexpr const char* kWindowShort =
    "SELECT start_us, end_us, app FROM interval NOT INDEXED WHERE device = ?1 AND start_us > ?4 AND start_us < ?2 AND "
    "end_us > ?3 AND NOT (" DWB_LONG_INTERVAL ") ORDER BY start_us, app";
constexpr const char* kWindowLong =
    "SELECT start_us, end_us, app FROM interval INDEXED BY interval_long WHERE device = ?1 AND start_us < ?2 AND "
    "end_us > ?3 AND " DWB_LONG_INTERVAL " ORDER BY start_us, app";

// One aggregate of the intervals of one kind; NULL (no interval) is nothing.
Result<std::optional<std::int64_t>> kind_aggregate(sqlite3* db, const char* text, Kind kind) {
  STORE_ASSIGN(auto stmt, sql::Statement::prepare(db, text));
  STORE_TRY(stmt.bind(1, kind_text(kind)));
  return sql::single_optional_integer(stmt);
}

// [day's first microsecond, next day's first microsecond)
std::pair<std::int64_t, std::int64_t> day_bounds(std::int64_t day) {
  const std::int64_t start = sql::wrap_mul(day, sql::kDayUs);
  return {start, sql::wrap_add(start, sql::kDayUs)};
}

// A device as a window reads it: its kind is needed only when it has rows.
struct WindowDevice {
  std::string id;
  Result<std::string> kind;
  bool is_mac() const { return kind && *kind == "mac"; }
};

Result<void> read_devices(sqlite3* db, std::vector<WindowDevice>& out) {
  STORE_ASSIGN(auto stmt, sql::Statement::prepare(db, kDevicesById));
  for (;;) {
    STORE_ASSIGN(bool row, stmt.step());
    if (!row) return {};
    auto id = stmt.text(0);
    if (!id) continue;  // a NULL id matches no interval
    out.push_back(WindowDevice{std::move(*id), stmt.text(1)});
  }
}

Result<std::optional<std::int64_t>> first_start(sql::StatementCache& cache, std::string_view device) {
  STORE_ASSIGN(auto stmt, cache.get(kFirstStart));
  STORE_TRY(stmt->bind(1, device));
  return sql::single_optional_integer(*stmt);
}

Result<void> bind_window(sql::Statement& stmt, std::string_view device, std::int64_t from_us, std::int64_t to_us) {
  STORE_TRY(stmt.bind(1, device));
  STORE_TRY(stmt.bind(2, to_us));
  return stmt.bind(3, from_us);
}

Result<void> append_rows(sql::Statement& stmt, const WindowDevice& device, std::vector<StoredInterval>& out) {
  for (;;) {
    STORE_ASSIGN(bool row, stmt.step());
    if (!row) return {};
    STORE_ASSIGN(std::int64_t start, stmt.integer(0));
    STORE_ASSIGN(std::int64_t end, stmt.integer(1));
    STORE_ASSIGN(std::string_view app, stmt.text_view(2));
    out.push_back(StoredInterval{device.id, std::string(app), start, sql::wrap_sub(end, start), device.is_mac()});
  }
}

// Merges `extra` (by start, then app) into out[begin..] (the same order).
void merge_by_start(std::vector<StoredInterval>& out, std::size_t begin, std::vector<StoredInterval>& extra) {
  const std::size_t middle = out.size();
  out.insert(out.end(), std::make_move_iterator(extra.begin()), std::make_move_iterator(extra.end()));
  std::inplace_merge(out.begin() + static_cast<std::ptrdiff_t>(begin), out.begin() + static_cast<std::ptrdiff_t>(middle),
                     out.end(), [](const StoredInterval& a, const StoredInterval& b) {
                       return a.start_us != b.start_us ? a.start_us < b.start_us : a.app < b.app;
                     });
}

}  // namespace

Result<std::optional<std::int64_t>> Store::latest_end(Kind kind) { return kind_aggregate(impl_->db, kLatestEnd, kind); }

Result<std::optional<std::int64_t>> Store::latest_start(Kind kind) {
  return kind_aggregate(impl_->db, kLatestStart, kind);
}

Result<std::optional<std::int64_t>> Store::first_collected(Kind kind) {
  return kind_aggregate(impl_->db, kFirstCollected, kind);
}

Result<std::vector<DeviceSpan>> Store::device_spans() {
  STORE_ASSIGN(auto stmt, sql::Statement::prepare(impl_->db, kDeviceSpans));
  std::vector<DeviceSpan> out;
  for (;;) {
    STORE_ASSIGN(bool row, stmt.step());
    if (!row) return out;
    STORE_ASSIGN(std::string id, stmt.text(0));
    STORE_ASSIGN(std::string_view kind, stmt.text_view(1));
    STORE_ASSIGN(std::int64_t latest_end, stmt.integer(2));
    STORE_ASSIGN(std::int64_t earliest_start, stmt.integer(3));
    out.push_back(DeviceSpan{std::move(id), kind == "mac", latest_end, earliest_start});
  }
}

Result<std::vector<DayInterval>> Store::day_intervals(std::string_view device, std::int64_t day) {
  const auto [from, to] = day_bounds(day);
  STORE_ASSIGN(auto stmt, impl_->cache.get(kDayIntervals));
  STORE_TRY(stmt->bind(1, device));
  STORE_TRY(stmt->bind(2, from));
  STORE_TRY(stmt->bind(3, to));
  std::vector<DayInterval> out;
  for (;;) {
    STORE_ASSIGN(bool row, stmt->step());
    if (!row) return out;
    STORE_ASSIGN(std::int64_t start, stmt->integer(0));
    STORE_ASSIGN(std::int64_t end, stmt->integer(1));
    STORE_ASSIGN(std::string app, stmt->text(2));
    out.push_back(DayInterval{start, end, std::move(app)});
  }
}

Result<bool> Store::has_day(std::string_view device, std::int64_t day) {
  const auto [from, to] = day_bounds(day);
  STORE_ASSIGN(auto stmt, sql::Statement::prepare(impl_->db, kHasDay));
  STORE_TRY(stmt.bind(1, device));
  STORE_TRY(stmt.bind(2, from));
  STORE_TRY(stmt.bind(3, to));
  STORE_ASSIGN(bool row, stmt.step());
  if (!row) return false;
  STORE_ASSIGN(std::int64_t exists, stmt.integer(0));
  return exists != 0;
}

Result<std::vector<StoredInterval>> Store::intervals(std::span<const Kind> wanted, std::int64_t from_us,
                                                     std::int64_t to_us) {
  const bool want_mac = std::ranges::find(wanted, Kind::Mac) != wanted.end();
  const bool want_iphone = std::ranges::find(wanted, Kind::Iphone) != wanted.end();
  // One snapshot for every device: a tick committed meanwhile by another
  // process is seen whole or not at all.
  STORE_ASSIGN(auto tx, sql::Transaction::begin(impl_->db));
  std::vector<WindowDevice> devices;
  STORE_TRY(read_devices(impl_->db, devices));
  std::vector<StoredInterval> out;
  std::vector<StoredInterval> long_rows;
  for (auto& device : devices) {
    if (device.is_mac() ? !want_mac : !want_iphone) continue;
    STORE_ASSIGN(std::optional<std::int64_t> first, first_start(impl_->cache, device.id));
    if (!first) continue;  // no interval at all
    std::int64_t bound = 0;
    const bool bounded = !__builtin_sub_overflow(from_us, sql::kLongIntervalUs, &bound) && bound > *first;
    const std::size_t device_begin = out.size();
    if (!bounded) {
      STORE_ASSIGN(auto stmt, impl_->cache.get(kWindowWhole));
      STORE_TRY(bind_window(*stmt, device.id, from_us, to_us));
      STORE_TRY(append_rows(*stmt, device, out));
    } else {
      {
        STORE_ASSIGN(auto stmt, impl_->cache.get(kWindowShort));
        STORE_TRY(bind_window(*stmt, device.id, from_us, to_us));
        STORE_TRY(stmt->bind(4, bound));
        STORE_TRY(append_rows(*stmt, device, out));
      }
      long_rows.clear();
      STORE_ASSIGN(auto stmt, impl_->cache.get(kWindowLong));
      STORE_TRY(bind_window(*stmt, device.id, from_us, to_us));
      STORE_TRY(append_rows(*stmt, device, long_rows));
      if (!long_rows.empty()) merge_by_start(out, device_begin, long_rows);
    }
    if (out.size() > device_begin && !device.kind) return std::unexpected(device.kind.error());
  }
  STORE_TRY(tx.commit());
  return out;
}

}  // namespace collector::store
