// Opening the history database: schema, migration, stitch-rules marker.

#include <algorithm>
#include <string>
#include <utility>

#include "collector/store.h"
#include "collector/store_sqlite.h"

namespace collector::store {
namespace {

// The write-ahead log comes first, outside any transaction (the journal mode
// cannot change inside one).
constexpr const char* kJournal =
    "PRAGMA journal_mode = WAL;\n"
    "PRAGMA synchronous = NORMAL;\n";

// `interval` is created without `source`, which migration adds (so old and
// new databases end up alike, with `source` as the last column).
constexpr const char* kTables =
    "CREATE TABLE IF NOT EXISTS info (\n"
    "  key TEXT PRIMARY KEY,\n"
    "  value INTEGER NOT NULL\n"
    ");\n"
    "CREATE TABLE IF NOT EXISTS device (\n"
    "  id TEXT PRIMARY KEY,\n"
    "  kind TEXT NOT NULL,\n"
    "  open_bundle TEXT,\n"
    "  open_cf REAL\n"
    ");\n"
    "CREATE TABLE IF NOT EXISTS focus (\n"
    "  device TEXT NOT NULL,\n"
    "  cf REAL NOT NULL,\n"
    "  bundle TEXT NOT NULL,\n"
    "  fg INTEGER NOT NULL,\n"
    "  PRIMARY KEY (device, cf, bundle, fg)\n"
    ") WITHOUT ROWID;\n"
    "CREATE TABLE IF NOT EXISTS interval (\n"
    "  device TEXT NOT NULL,\n"
    "  start_us INTEGER NOT NULL,\n"
    "  end_us INTEGER NOT NULL,\n"
    "  app TEXT NOT NULL,\n"
    "  PRIMARY KEY (device, start_us, app)\n"
    ") WITHOUT ROWID;\n"
    "CREATE INDEX IF NOT EXISTS interval_end ON interval (device, end_us);\n"
    "CREATE TABLE IF NOT EXISTS cloud_sent (\n"
    "  name TEXT PRIMARY KEY,\n"
    "  hash INTEGER NOT NULL\n"
    ") WITHOUT ROWID;\n";

constexpr const char* kAddSource = "ALTER TABLE interval ADD COLUMN source INTEGER NOT NULL DEFAULT 0;";

// The few intervals longer than the bound that lets a window be read by its
// start (see kLongIntervalUs). SQLite keeps a partial index up to date for
// every writer of the file, so the bound holds whoever wrote the rows.
constexpr const char* kLongIndex =
    "CREATE INDEX IF NOT EXISTS interval_long ON interval (device, start_us) WHERE " DWB_LONG_INTERVAL ";";

// Version of the stitching rules the stored intervals were built with.
constexpr std::int64_t kStitchVersion = 2;

// Every table and index the current schema names.
constexpr const char* kSchemaObjects =
    "SELECT COUNT(*) FROM sqlite_schema WHERE name IN "
    "('info', 'device', 'focus', 'interval', 'interval_end', 'cloud_sent', 'interval_long')";
constexpr std::int64_t kSchemaObjectCount = 7;

Result<bool> interval_has_source(sqlite3* db) {
  auto stmt = sql::Statement::prepare(db, "PRAGMA table_info(interval)");
  if (!stmt) return std::unexpected(std::move(stmt.error()));
  for (;;) {
    auto row = stmt->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return false;
    auto name = stmt->text_view(1);
    if (name && *name == "source") return true;  // unreadable rows are skipped
  }
}

Result<std::optional<std::int64_t>> stitch_version(sqlite3* db) {
  auto stmt = sql::Statement::prepare(db, "SELECT value FROM info WHERE key = 'stitch'");
  if (!stmt) return std::unexpected(std::move(stmt.error()));
  auto row = stmt->step();
  if (!row) return std::unexpected(std::move(row.error()));
  if (!*row) return std::optional<std::int64_t>{};
  auto value = stmt->integer(0);
  if (!value) return std::unexpected(std::move(value.error()));
  return std::optional<std::int64_t>{*value};
}

Result<void> set_stitch_version(sqlite3* db, std::int64_t version) {
  auto stmt = sql::Statement::prepare(db, "INSERT OR REPLACE INTO info (key, value) VALUES ('stitch', ?1)");
  if (!stmt) return std::unexpected(std::move(stmt.error()));
  if (auto r = stmt->bind(1, version); !r) return r;
  return stmt->run();
}

// Whether the database already has the whole current schema and stitching
// rules: then opening it writes nothing and takes no write lock, so a reader
// opening beside a long write does not wait for it.
Result<bool> is_current(sqlite3* db) {
  STORE_ASSIGN(auto objects, sql::Statement::prepare(db, kSchemaObjects));
  STORE_ASSIGN(auto count, sql::single_optional_integer(objects));
  if (count != kSchemaObjectCount) return false;
  STORE_ASSIGN(bool has_source, interval_has_source(db));
  if (!has_source) return false;
  STORE_ASSIGN(auto version, stitch_version(db));
  return version == kStitchVersion;
}

// Brings any earlier database up to the current schema and stitching rules,
// in one transaction: a process killed part way leaves the file as it was
// (on a first open: no table at all), never a schema that readers trip over.
// The transaction takes the write lock first, since it reads the schema
// before it changes it.
Result<void> migrate(Store& store, sqlite3* db) {
  STORE_TRY(sql::exec(db, kJournal));
  STORE_ASSIGN(bool current, is_current(db));
  if (current) return {};
  STORE_ASSIGN(auto tx, sql::Transaction::begin(db, sql::Transaction::Lock::kImmediate));
  STORE_TRY(sql::exec(db, kTables));
  STORE_ASSIGN(bool has_source, interval_has_source(db));
  if (!has_source) STORE_TRY(sql::exec(db, kAddSource));
  STORE_TRY(sql::exec(db, kLongIndex));
  STORE_ASSIGN(auto version, stitch_version(db));
  if (version != kStitchVersion) {
    STORE_TRY(store.restitch_all());
    STORE_TRY(set_stitch_version(db, kStitchVersion));
  }
  return tx.commit();
}

// After every commit of this connection, with the frames the write-ahead log
// now holds; takes the place of SQLite's automatic checkpoint (at 1000
// frames, copied back without waiting for anyone). Past the bound the log is
// also cut to nothing, which needs every other connection to have stopped
// reading from it: it is not waited for (the caller holds the kit's store
// lock), and when one still reads, journal_size_limit cuts the log back to
// the bound at the next commit after it was copied back.
int after_commit(void* bound_frames, sqlite3* db, const char* schema, int frames) {
  constexpr int kCheckpointFrames = 1000;
  if (frames > *static_cast<const int*>(bound_frames)) {
    sqlite3_busy_timeout(db, 0);
    (void)sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(db, sql::kBusyTimeoutMs);
  } else if (frames >= kCheckpointFrames) {
    (void)sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }
  return SQLITE_OK;
}

// Bounds the write-ahead log of the connection (see after_commit).
Result<void> bound_wal(Store::Impl& impl) {
  auto page = sql::Statement::prepare(impl.db, "PRAGMA page_size");
  if (!page) return std::unexpected(std::move(page.error()));
  auto row = page->step();
  if (!row) return std::unexpected(std::move(row.error()));
  auto bytes = *row ? page->integer(0) : Result<std::int64_t>(4096);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  // Each frame is a page and its 24-byte header.
  impl.wal_bound_frames = static_cast<int>(kWalLimitBytes / (std::max<std::int64_t>(*bytes, 512) + 24));
  sqlite3_wal_hook(impl.db, after_commit, &impl.wal_bound_frames);
  const std::string limit = "PRAGMA journal_size_limit = " + std::to_string(kWalLimitBytes);
  return sql::exec(impl.db, limit.c_str());
}

}  // namespace

Result<Store> Store::open(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  // No connection mutex: the kit's store lock serialises every use.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    StoreError err = sql::error_of(db, rc);
    sqlite3_close(db);
    return std::unexpected(std::move(err));
  }
  sqlite3_extended_result_codes(db, 1);
  // Before the first statement: opening runs the schema script, which must
  // wait for another process that is opening, checkpointing or writing the
  // same file, as every later statement does.
  sqlite3_busy_timeout(db, sql::kBusyTimeoutMs);
  Store store(std::make_unique<Impl>(db));
  if (auto r = bound_wal(*store.impl_); !r) return std::unexpected(std::move(r.error()));  // closes
  if (auto r = migrate(store, db); !r) return std::unexpected(std::move(r.error()));  // closes
  return store;
}

Store::Store(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Store::Store(Store&&) noexcept = default;
Store& Store::operator=(Store&&) noexcept = default;
Store::~Store() = default;

void Store::shrink() { (void)sql::exec(impl_->db, "PRAGMA shrink_memory"); }

std::string_view kind_text(Kind kind) { return kind == Kind::Mac ? "mac" : "ios"; }

}  // namespace collector::store
