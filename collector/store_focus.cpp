// Raw focus events: storing each collect tick's events once, counting rows,
// and reading a window of them back.

#include <algorithm>

#include "collector/store.h"
#include "collector/store_sqlite.h"

namespace collector::store {
namespace {

constexpr const char* kUpsertDevice =
    "INSERT INTO device (id, kind) VALUES (?1, ?2) ON CONFLICT(id) DO UPDATE SET kind = excluded.kind";
constexpr const char* kInsertFocus = "INSERT OR IGNORE INTO focus (device, cf, bundle, fg) VALUES (?1, ?2, ?3, ?4)";
constexpr const char* kChanges =
    "SELECT f.device, f.cf, f.bundle, f.fg FROM focus f JOIN device d ON d.id = f.device\n"
    "         WHERE d.kind = ?1 AND f.cf >= ?2 AND f.cf < ?3 ORDER BY f.cf, f.bundle, f.fg";

Result<std::int64_t> count_rows(sqlite3* db, const char* text) {
  STORE_ASSIGN(auto stmt, sql::Statement::prepare(db, text));
  STORE_ASSIGN(bool row, stmt.step());
  if (!row) return std::unexpected(StoreError{SQLITE_ERROR, "query returned no rows"});
  return stmt.integer(0);
}

Result<std::optional<double>> insert_events(Store::Impl& impl, std::string_view device, Kind kind,
                                            std::span<const focus::FocusEvent> events) {
  STORE_ASSIGN(auto tx, sql::Transaction::begin(impl.db));
  {
    STORE_ASSIGN(auto upsert, impl.cache.get(kUpsertDevice));
    STORE_TRY(upsert->bind(1, device));
    STORE_TRY(upsert->bind(2, kind_text(kind)));
    STORE_TRY(upsert->run());
  }
  std::optional<double> earliest_new;
  {
    // Runs for every event of every stream file on every tick: bind the
    // device once, the rest per event.
    STORE_ASSIGN(auto stmt, impl.cache.get(kInsertFocus));
    STORE_TRY(stmt->bind(1, device));
    for (const auto& e : events) {
      if (!(e.cf >= 0.0)) continue;  // negative or not a number
      STORE_TRY(stmt->bind(2, e.cf));
      STORE_TRY(stmt->bind(3, std::string_view(e.bundle)));
      STORE_TRY(stmt->bind(4, std::int64_t{e.fg ? 1 : 0}));
      STORE_TRY(stmt->run());
      if (stmt->changes() > 0) earliest_new = earliest_new ? std::min(*earliest_new, e.cf) : e.cf;
      stmt->reset();
    }
  }
  STORE_TRY(tx.commit());
  return earliest_new;
}

}  // namespace

Result<std::optional<double>> Store::insert(std::string_view device, Kind kind,
                                            std::span<const focus::FocusEvent> events) {
  return impl_->noted(insert_events(*impl_, device, kind, events));
}

Result<Counts> Store::counts() {
  STORE_ASSIGN(std::int64_t focus, count_rows(impl_->db, "SELECT COUNT(*) FROM focus"));
  STORE_ASSIGN(std::int64_t intervals, count_rows(impl_->db, "SELECT COUNT(*) FROM interval"));
  return Counts{focus, intervals};
}

Result<std::vector<RawFocus>> Store::changes(Kind kind, std::int64_t from_ms, std::int64_t to_ms) {
  // The window opens one millisecond early so that an event whose time
  // rounds into `from_ms` is not lost to floating point.
  const double from_cf = static_cast<double>(from_ms) / 1000.0 - sql::kCfEpochUnix - 0.001;
  const double to_cf = static_cast<double>(to_ms) / 1000.0 - sql::kCfEpochUnix;
  STORE_ASSIGN(auto stmt, sql::Statement::prepare(impl_->db, kChanges));
  STORE_TRY(stmt.bind(1, kind_text(kind)));
  STORE_TRY(stmt.bind(2, from_cf));
  STORE_TRY(stmt.bind(3, to_cf));
  std::vector<RawFocus> out;
  for (;;) {
    STORE_ASSIGN(bool row, stmt.step());
    if (!row) break;
    STORE_ASSIGN(std::string device, stmt.text(0));
    STORE_ASSIGN(double cf, stmt.real(1));
    STORE_ASSIGN(std::string bundle, stmt.text(2));
    STORE_ASSIGN(std::int64_t fg, stmt.integer(3));
    out.push_back(RawFocus{std::move(device), focus::cf_to_unix_us(cf) / 1000, std::move(bundle), fg != 0});
  }
  return out;
}

}  // namespace collector::store
