// Reading intervals: latest and earliest times, device spans, days and
// windows.

#include <algorithm>
#include <limits>

#include "collector/store.h"
#include "collector/store_sqlite.h"

namespace collector::store {
namespace {

// The latest times are the largest of each device's own, which its index
// ((device, end_us), or the key (device, start_us, app)) answers with one
// probe: a MAX over the join of the two tables would read every interval.
constexpr const char* kLatestEnd =
    "SELECT MAX((SELECT MAX(end_us) FROM interval WHERE device = d.id)) FROM device d WHERE d.kind = ?1";
constexpr const char* kLatestStart =
    "SELECT MAX((SELECT MAX(start_us) FROM interval WHERE device = d.id)) FROM device d WHERE d.kind = ?1";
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

// An interval of the "long" query, kept until its place among the others.
struct LongRow {
  std::int64_t start_us;
  std::int64_t end_us;
  std::string app;
};

Result<void> read_long_rows(sql::Statement& stmt, std::vector<LongRow>& out) {
  for (;;) {
    STORE_ASSIGN(bool row, stmt.step());
    if (!row) return {};
    STORE_ASSIGN(std::int64_t start, stmt.integer(0));
    STORE_ASSIGN(std::int64_t end, stmt.integer(1));
    STORE_ASSIGN(std::string_view app, stmt.text_view(2));
    out.push_back(LongRow{start, end, std::string(app)});
  }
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

Result<void> Store::each_interval(std::span<const Kind> wanted, std::int64_t from_us, std::int64_t to_us,
                                  const std::function<void(const IntervalView&)>& visit) {
  const bool want_mac = std::ranges::find(wanted, Kind::Mac) != wanted.end();
  const bool want_iphone = std::ranges::find(wanted, Kind::Iphone) != wanted.end();
  // One snapshot for every device: a tick committed meanwhile by another
  // process is seen whole or not at all.
  STORE_ASSIGN(auto tx, sql::Transaction::begin(impl_->db));
  std::vector<WindowDevice> devices;
  STORE_TRY(read_devices(impl_->db, devices));
  std::vector<LongRow> long_rows;
  for (const auto& device : devices) {
    if (device.is_mac() ? !want_mac : !want_iphone) continue;
    STORE_ASSIGN(std::optional<std::int64_t> first, first_start(impl_->cache, device.id));
    if (!first) continue;  // no interval at all
    std::int64_t bound = 0;
    const bool bounded = !__builtin_sub_overflow(from_us, sql::kLongIntervalUs, &bound) && bound > *first;
    long_rows.clear();
    if (bounded) {
      STORE_ASSIGN(auto stmt, impl_->cache.get(kWindowLong));
      STORE_TRY(bind_window(*stmt, device.id, from_us, to_us));
      STORE_TRY(read_long_rows(*stmt, long_rows));
    }
    STORE_ASSIGN(auto stmt, impl_->cache.get(bounded ? kWindowShort : kWindowWhole));
    STORE_TRY(bind_window(*stmt, device.id, from_us, to_us));
    if (bounded) STORE_TRY(stmt->bind(4, bound));
    // Rows in (start, app) order, the long ones merged in where they belong.
    // A device's kind must be text, as soon as it has a row to show.
    IntervalView view{device.id, {}, 0, 0, device.is_mac()};
    auto emit = [&](std::int64_t start, std::int64_t end, std::string_view app) -> Result<void> {
      if (!device.kind) return std::unexpected(device.kind.error());
      view.app = app;
      view.start_us = start;
      view.end_us = end;
      visit(view);
      return {};
    };
    std::size_t next_long = 0;
    auto emit_long_rows = [&](const std::int64_t* start, std::string_view app) -> Result<void> {
      for (; next_long < long_rows.size(); ++next_long) {
        const LongRow& row = long_rows[next_long];
        if (start && (row.start_us > *start || (row.start_us == *start && row.app >= app))) break;
        STORE_TRY(emit(row.start_us, row.end_us, row.app));
      }
      return {};
    };
    for (;;) {
      STORE_ASSIGN(bool row, stmt->step());
      if (!row) break;
      STORE_ASSIGN(std::int64_t start, stmt->integer(0));
      STORE_ASSIGN(std::int64_t end, stmt->integer(1));
      STORE_ASSIGN(std::string_view app, stmt->text_view(2));
      STORE_TRY(emit_long_rows(&start, app));
      STORE_TRY(emit(start, end, app));
    }
    STORE_TRY(emit_long_rows(nullptr, {}));
  }
  return tx.commit();
}

Result<std::vector<StoredInterval>> Store::intervals(std::span<const Kind> wanted, std::int64_t from_us,
                                                     std::int64_t to_us) {
  std::vector<StoredInterval> out;
  STORE_TRY(each_interval(wanted, from_us, to_us, [&](const IntervalView& v) {
    out.push_back(StoredInterval{std::string(v.device), std::string(v.app), v.start_us,
                                 sql::wrap_sub(v.end_us, v.start_us), v.is_mac});
  }));
  return out;
}

}  // namespace collector::store
