#include "collector/store_sqlite.h"

#include <fmt/format.h>

#include <algorithm>

namespace collector::store::sql {

StoreError error_of(sqlite3* db) { return error_of(db, sqlite3_extended_errcode(db)); }

StoreError error_of(sqlite3* db, int code) {
  const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  return StoreError{code, msg ? msg : sqlite3_errstr(code)};
}

Result<void> exec(sqlite3* db, const char* text) {
  const int rc = sqlite3_exec(db, text, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return std::unexpected(error_of(db, sqlite3_extended_errcode(db)));
  return {};
}

// --- Statement --------------------------------------------------------------

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Result<Statement> Statement::prepare(sqlite3* db, std::string_view text) {
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v2(db, text.data(), static_cast<int>(text.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return std::unexpected(error_of(db));
  }
  return Statement(stmt);
}

Result<void> Statement::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) return std::unexpected(error_of(db()));
  return {};
}

Result<void> Statement::bind(int index, double value) {
  if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) return std::unexpected(error_of(db()));
  return {};
}

Result<void> Statement::bind(int index, std::string_view value) {
  // SQLite wants a non-null pointer for an empty text (null binds NULL).
  const char* data = value.empty() ? "" : value.data();
  if (sqlite3_bind_text64(stmt_, index, data, value.size(), SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK) {
    return std::unexpected(error_of(db()));
  }
  return {};
}

Result<void> Statement::bind_null(int index) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) return std::unexpected(error_of(db()));
  return {};
}

Result<bool> Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return std::unexpected(error_of(db(), sqlite3_extended_errcode(db())));
}

Result<void> Statement::run() {
  for (;;) {
    auto row = step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return {};
  }
}

std::int64_t Statement::changes() const { return sqlite3_changes64(db()); }

void Statement::reset() { sqlite3_reset(stmt_); }

void Statement::clear_bindings() { sqlite3_clear_bindings(stmt_); }

StoreError Statement::wrong_type(int col, const char* wanted) const {
  static constexpr const char* kTypeNames[] = {"", "integer", "real", "text", "blob", "null"};
  const int type = sqlite3_column_type(stmt_, col);
  const char* name = sqlite3_column_name(stmt_, col);
  return StoreError{SQLITE_MISMATCH,
                    fmt::format("invalid column type {} at index {} ({}): expected {}",
                                (type >= 1 && type <= 5) ? kTypeNames[type] : "unknown", col, name ? name : "?",
                                wanted)};
}

// integer() and text_view() read a column through its value: one call into
// the statement instead of two or three, each of which takes and gives back
// the connection's mutex (a window of years reads millions of columns). The
// value is only read, on the thread that steps the statement, before the
// next step; the connections are opened without a mutex of their own anyway.
Result<std::int64_t> Statement::integer(int col) const {
  sqlite3_value* value = sqlite3_column_value(stmt_, col);
  if (sqlite3_value_type(value) != SQLITE_INTEGER) return std::unexpected(wrong_type(col, "integer"));
  return sqlite3_value_int64(value);
}

Result<std::optional<std::int64_t>> Statement::optional_integer(int col) const {
  if (sqlite3_column_type(stmt_, col) == SQLITE_NULL) return std::optional<std::int64_t>{};
  auto v = integer(col);
  if (!v) return std::unexpected(std::move(v.error()));
  return std::optional<std::int64_t>{*v};
}

Result<double> Statement::real(int col) const {
  const int type = sqlite3_column_type(stmt_, col);
  if (type == SQLITE_FLOAT) return sqlite3_column_double(stmt_, col);
  if (type == SQLITE_INTEGER) return static_cast<double>(sqlite3_column_int64(stmt_, col));
  return std::unexpected(wrong_type(col, "real"));
}

Result<std::optional<double>> Statement::optional_real(int col) const {
  if (sqlite3_column_type(stmt_, col) == SQLITE_NULL) return std::optional<double>{};
  auto v = real(col);
  if (!v) return std::unexpected(std::move(v.error()));
  return std::optional<double>{*v};
}

Result<std::string_view> Statement::text_view(int col) const {
  sqlite3_value* value = sqlite3_column_value(stmt_, col);
  if (sqlite3_value_type(value) != SQLITE_TEXT) return std::unexpected(wrong_type(col, "text"));
  const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(value));
  int size = sqlite3_value_bytes(value);
  if (!data) {
    // Out of memory: the statement's own call records it on the connection.
    data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    size = sqlite3_column_bytes(stmt_, col);
    if (!data) return std::unexpected(error_of(db()));
  }
  return std::string_view(data, static_cast<std::size_t>(size));
}

Result<std::string> Statement::text(int col) const {
  auto v = text_view(col);
  if (!v) return std::unexpected(std::move(v.error()));
  return std::string(*v);
}

Result<std::optional<std::int64_t>> single_optional_integer(Statement& stmt) {
  auto row = stmt.step();
  if (!row) return std::unexpected(std::move(row.error()));
  if (!*row) return std::optional<std::int64_t>{};
  return stmt.optional_integer(0);
}

// --- StatementCache ---------------------------------------------------------

CachedStatement::~CachedStatement() {
  if (cache_) cache_->give_back(text_, std::move(stmt_));
}

Result<CachedStatement> StatementCache::get(const char* text) {
  const std::string_view key(text);
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.text == key; });
  if (it != entries_.end()) {
    Statement stmt = std::move(it->stmt);
    entries_.erase(it);
    return CachedStatement(this, text, std::move(stmt));
  }
  auto stmt = Statement::prepare(db_, key);
  if (!stmt) return std::unexpected(std::move(stmt.error()));
  return CachedStatement(this, text, std::move(*stmt));
}

void StatementCache::give_back(const char* text, Statement stmt) {
  // Texts are bound without copies: unbind them before the caller's buffers
  // go away (a reset alone keeps the bindings).
  stmt.reset();
  stmt.clear_bindings();
  const std::string_view key(text);
  // Two borrowers of one text: keep the statement handed back last.
  std::erase_if(entries_, [&](const Entry& e) { return e.text == key; });
  entries_.push_back(Entry{key, std::move(stmt)});
  if (entries_.size() > kCapacity) entries_.erase(entries_.begin());
}

// --- Transaction ------------------------------------------------------------

Result<Transaction> Transaction::begin(sqlite3* db, Lock lock) {
  const bool nested = sqlite3_get_autocommit(db) == 0;
  const char* text = nested ? "SAVEPOINT store_call" : lock == Lock::kImmediate ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED";
  if (auto r = exec(db, text); !r)
    return std::unexpected(std::move(r.error()));
  return Transaction(db, nested);
}

Transaction::~Transaction() {
  if (!db_) return;
  // When SQLite has already rolled the outer transaction back on an error,
  // the savepoint is gone too and these fail harmlessly.
  sqlite3_exec(db_, nested_ ? "ROLLBACK TO store_call; RELEASE store_call" : "ROLLBACK", nullptr, nullptr, nullptr);
}

Result<void> Transaction::commit() {
  if (auto r = exec(db_, nested_ ? "RELEASE store_call" : "COMMIT"); !r) return r;  // still open: rolled back when dropped
  db_ = nullptr;
  return {};
}

}  // namespace collector::store::sql

namespace collector::store {

Store::Impl::~Impl() {
  cache.clear();
  sqlite3_close(db);
}

}  // namespace collector::store
