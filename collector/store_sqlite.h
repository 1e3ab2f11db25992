// The thin layer over SQLite's C interface that the store is written in:
// move-only statements, the connection's statement cache, transactions.
// Private to the store's own files; keeps sqlite3.h out of store.h.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collector/store.h"

// Early return of a failed Result from a function that returns a Result.
#define STORE_TRY(expr)                                                       \
  do {                                                                        \
    if (auto store_try_ = (expr); !store_try_)                                \
      return std::unexpected(std::move(store_try_.error()));                  \
  } while (0)

#define STORE_CONCAT_INNER(a, b) a##b
#define STORE_CONCAT(a, b) STORE_CONCAT_INNER(a, b)
// `STORE_ASSIGN(auto x, expr);` declares x from a successful Result or returns
// its error.
#define STORE_ASSIGN(decl, expr) STORE_ASSIGN_IMPL(decl, expr, STORE_CONCAT(store_assign_, __LINE__))
#define STORE_ASSIGN_IMPL(decl, expr, tmp)                                    \
  auto tmp = (expr);                                                          \
  if (!tmp) return std::unexpected(std::move(tmp.error()));                   \
  decl = std::move(*tmp)

namespace collector::store::sql {

// The connection's current error as a StoreError.
StoreError error_of(sqlite3* db);
StoreError error_of(sqlite3* db, int code);

// Runs one or more statements, ignoring rows.
Result<void> exec(sqlite3* db, const char* sql);

// A prepared statement, finalized when dropped.
class Statement {
 public:
  Statement() = default;
  explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  static Result<Statement> prepare(sqlite3* db, std::string_view text);

  // Parameters are numbered from 1. Texts are bound without a copy: the bytes
  // must stay alive until the statement is reset.
  Result<void> bind(int index, std::int64_t value);
  Result<void> bind(int index, double value);
  Result<void> bind(int index, std::string_view value);
  Result<void> bind_null(int index);

  // true: a row is ready; false: the statement is done.
  Result<bool> step();
  // Steps to the end, ignoring rows.
  Result<void> run();
  // Rows changed by the last step of a write.
  std::int64_t changes() const;
  void reset();
  void clear_bindings();

  // Columns are numbered from 0 and read by type: an integer column must hold
  // an integer, a text column text; a real column may hold an integer too.
  // A NULL is an error unless read as optional.
  Result<std::int64_t> integer(int col) const;
  Result<std::optional<std::int64_t>> optional_integer(int col) const;
  Result<double> real(int col) const;
  Result<std::optional<double>> optional_real(int col) const;
  Result<std::string> text(int col) const;
  Result<std::string_view> text_view(int col) const;  // valid until the next step

 private:
  StoreError wrong_type(int col, const char* wanted) const;
  sqlite3* db() const { return sqlite3_db_handle(stmt_); }
  sqlite3_stmt* stmt_ = nullptr;
};

// Steps `stmt` once: the first column of its row as an optional integer
// (NULL or no row: nothing).
Result<std::optional<std::int64_t>> single_optional_integer(Statement& stmt);

class StatementCache;

// A statement borrowed from the cache; reset, its bindings cleared and handed
// back as the most recently used entry when dropped.
class CachedStatement {
 public:
  CachedStatement(StatementCache* cache, const char* text, Statement stmt)
      : cache_(cache), text_(text), stmt_(std::move(stmt)) {}
  CachedStatement(CachedStatement&& other) noexcept
      : cache_(std::exchange(other.cache_, nullptr)), text_(other.text_), stmt_(std::move(other.stmt_)) {}
  CachedStatement& operator=(CachedStatement&&) = delete;
  CachedStatement(const CachedStatement&) = delete;
  ~CachedStatement();

  Statement* operator->() { return &stmt_; }
  Statement& operator*() { return stmt_; }

 private:
  StatementCache* cache_;
  const char* text_;
  Statement stmt_;
};

// Keeps up to kCapacity prepared statements by text, least recently used
// evicted first.
class StatementCache {
 public:
  static constexpr std::size_t kCapacity = 16;

  explicit StatementCache(sqlite3* db) : db_(db) {}
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // The statement for `text` (a string with static storage), prepared when
  // not cached. A statement in use is not shared: asking again while it is
  // borrowed prepares a second one.
  Result<CachedStatement> get(const char* text);
  void clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }

 private:
  friend class CachedStatement;
  void give_back(const char* text, Statement stmt);

  struct Entry {
    std::string_view text;
    Statement stmt;
  };
  sqlite3* db_;
  std::vector<Entry> entries_;  // least recently used first
};

// "BEGIN DEFERRED" ... "COMMIT"; rolled back when dropped uncommitted.
// Inside a batch (Store::begin_batch) it is a savepoint instead, so that its
// failure undoes only its own part of the batch.
class Transaction {
 public:
  // kImmediate takes the write lock at once, waiting for it like any
  // statement: for a transaction that reads before it writes and must not
  // find its snapshot outdated by another writer when it comes to write.
  enum class Lock { kDeferred, kImmediate };
  static Result<Transaction> begin(sqlite3* db, Lock lock = Lock::kDeferred);
  Transaction(Transaction&& other) noexcept
      : db_(std::exchange(other.db_, nullptr)), nested_(other.nested_) {}
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  ~Transaction();
  Result<void> commit();

 private:
  Transaction(sqlite3* db, bool nested) : db_(db), nested_(nested) {}
  sqlite3* db_;
  bool nested_;
};

// Multiplication and addition of 64-bit values that wrap instead of
// overflowing (day bounds, fingerprints, interval ends).
constexpr std::int64_t wrap_mul(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}
constexpr std::int64_t wrap_sub(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
constexpr std::int64_t wrap_add(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

inline constexpr std::int64_t kDayUs = 86'400'000'000;

// How long a statement waits for a lock another connection holds (a writer,
// or one that is opening, checkpointing or recovering the same file).
inline constexpr int kBusyTimeoutMs = 10'000;

// Intervals longer than this (4 hours) are rare; the partial index
// `interval_long` keeps them apart, so that every other interval overlapping a
// window starts less than this before the window does. The condition is SQL
// text, the same in the index and in the queries that must use it.
inline constexpr std::int64_t kLongIntervalUs = 14'400'000'000;
#define DWB_LONG_INTERVAL "end_us - start_us > 14400000000"
// Seconds from 1970-01-01 to 2001-01-01, the epoch of stream times.
inline constexpr double kCfEpochUnix = 978'307'200.0;

}  // namespace collector::store::sql

namespace collector::store {

struct Store::Impl {
  explicit Impl(sqlite3* connection) : db(connection), cache(connection) {}
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // A failed call inside a batch that made SQLite undo the whole batch (a
  // full disk, an I/O error) is kept, so that end_batch reports it instead of
  // the bare fact of the rollback.
  template <class T>
  Result<T> noted(Result<T> result) {
    if (!result && batch_open && !batch_failure && sqlite3_get_autocommit(db) != 0) batch_failure = result.error();
    return result;
  }

  // Forgets what is remembered about the stored intervals (after this
  // connection rewrote stitched ones).
  void intervals_changed() { first_stitched.clear(); }

  sqlite3* db;
  sql::StatementCache cache;
  bool batch_open = false;
  std::optional<StoreError> batch_failure;
  // Earliest start of each device's stitched intervals (nothing: it has none),
  // as the restore's overlap test needs it for every restored day. Valid while
  // this connection wrote no stitched interval and no other connection
  // committed anything: `data_version` is the database's count of the latter.
  std::map<std::string, std::optional<std::int64_t>, std::less<>> first_stitched;
  std::int64_t first_stitched_version = -1;
  // Frames past which a commit cuts the write-ahead log back (kWalLimitBytes).
  int wal_bound_frames = 1000;
};

}  // namespace collector::store
