// Batches: several store calls committed as one transaction (a collect tick).

#include <utility>

#include "collector/store.h"
#include "collector/store_sqlite.h"

namespace collector::store {

Result<void> Store::begin_batch() {
  // The write lock now or never: the busy time-out would make this wait, and
  // the caller waiting here holds the connection from everyone else. Inside
  // the transaction no statement waits for another writer after that (the
  // write-ahead log needs no further lock to commit).
  sqlite3_busy_timeout(impl_->db, 0);
  auto begun = sql::exec(impl_->db, "BEGIN IMMEDIATE");
  sqlite3_busy_timeout(impl_->db, sql::kBusyTimeoutMs);
  STORE_TRY(std::move(begun));
  impl_->batch_open = true;
  impl_->batch_failure.reset();
  return {};
}

Result<void> Store::end_batch() {
  const bool was_open = std::exchange(impl_->batch_open, false);
  std::optional<StoreError> failure = std::exchange(impl_->batch_failure, std::nullopt);
  if (sqlite3_get_autocommit(impl_->db) != 0) {
    // SQLite rolled the batch back itself after an error inside it (a full
    // disk, for example); the calls after that committed one by one. The
    // error that did it is the one worth reporting.
    if (was_open && failure) return std::unexpected(std::move(*failure));
    return std::unexpected(StoreError{SQLITE_ABORT, "the batch was rolled back"});
  }
  auto committed = sql::exec(impl_->db, "COMMIT");
  if (!committed) sqlite3_exec(impl_->db, "ROLLBACK", nullptr, nullptr, nullptr);
  return committed;
}

}  // namespace collector::store
