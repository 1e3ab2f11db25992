// The kit's process-wide state: the data folder, the async runtime, the
// app-metadata resolver and the one connection to the history database.
//
// `dwbkit::init` builds it once; every other part of the kit reads it through
// the accessors below, which end the process with "dwb_init must be called
// first" when it has not been built. Tests build their own `KitState`.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "collector/collect.h"
#include "collector/store.h"

namespace resolver {
class Resolver;
}
namespace util {
class ThreadPool;
}

namespace dwbkit {

// The store lock, held: through it the holder sees the open history store, or
// nothing when the database could not be opened. Hold it for the whole of the
// database work; it is released when this object goes.
class StoreLock {
 public:
  StoreLock(std::unique_lock<std::mutex> lock, std::optional<collector::store::Store>* slot,
            const std::optional<collector::store::StoreError>* open_failure)
      : lock_(std::move(lock)), slot_(slot), open_failure_(open_failure) {}

  // The open store, or null when there is none.
  collector::store::Store* get() const { return slot_->has_value() ? &**slot_ : nullptr; }
  explicit operator bool() const { return slot_->has_value(); }
  collector::store::Store* operator->() const { return get(); }
  collector::store::Store& operator*() const { return **slot_; }

  // Why there is no store: the database's error when "history.sqlite"
  // exists but would not open (damaged, not a database, locked for too
  // long); when it could not be made, the data folder and the reason (the
  // folder could not be created, or cannot hold the file). Nothing while a
  // store is open.
  const std::optional<collector::store::StoreError>& open_failure() const { return *open_failure_; }

 private:
  std::unique_lock<std::mutex> lock_;
  std::optional<collector::store::Store>* slot_;
  const std::optional<collector::store::StoreError>* open_failure_;
};

// The store lock with a batch of writes open (Store::begin_batch): the
// history's write lock is held, so no write in the batch waits for another
// process. Without a store (see StoreLock::open_failure) nothing is open.
// `commit` ends the batch; one dropped uncommitted is committed then (each
// call inside succeeded or failed alone, as outside a batch).
class StoreWrite {
 public:
  explicit StoreWrite(StoreLock lock) : lock_(std::move(lock)), open_(lock_->get() != nullptr) {}
  StoreWrite(StoreWrite&& other) noexcept
      : lock_(std::move(other.lock_)), open_(std::exchange(other.open_, false)) {}
  StoreWrite& operator=(StoreWrite&&) = delete;
  ~StoreWrite();

  collector::store::Store* get() const { return lock_->get(); }
  explicit operator bool() const { return get() != nullptr; }
  collector::store::Store* operator->() const { return get(); }
  collector::store::Store& operator*() const { return **lock_; }
  // The store lock itself, held until this object goes.
  const StoreLock& lock() const { return *lock_; }

  // Ends the batch (Store::end_batch: when that fails, nothing of it stays);
  // the store lock stays held.
  collector::store::Result<void> commit();

 private:
  std::optional<StoreLock> lock_;
  bool open_;
};

class KitState {
 public:
  // How long a write of the kit tries for the history's write lock while
  // another program holds it, before it gives up with "database is locked".
  // Another kit writing the same history (a tool beside the application)
  // holds it for a tick, milliseconds when nothing is new; a person's
  // `sqlite3` shell or a database browser may hold it for hours, and a period
  // change, whose status runs a tick first, waits this long meanwhile.
  static constexpr std::chrono::milliseconds kWriteWait{1000};

  // Builds the runtime (two worker threads) and the resolver for `data_folder`
  // (kept as given) and `country`. The database is not opened here. Ends the
  // process when the runtime ("runtime: ...") or the resolver cannot be built.
  KitState(std::filesystem::path data_folder, std::string country);
  // The same with a resolver built by the caller (tests point theirs at fake
  // services); `resolver` must not be null.
  KitState(std::filesystem::path data_folder, std::unique_ptr<resolver::Resolver> resolver);
  ~KitState();
  KitState(const KitState&) = delete;
  KitState& operator=(const KitState&) = delete;

  const std::filesystem::path& data_folder() const { return data_folder_; }
  // Why the data folder could not be created (create_data_dir's error), so
  // that a store that cannot be made there says so instead of reading as a
  // history not made yet. Only before the first store() call.
  void set_folder_failure(std::string reason) { folder_failure_ = std::move(reason); }
  util::ThreadPool& runtime() const { return *runtime_; }
  resolver::Resolver& resolver() const { return *resolver_; }

  // Waits for the store lock; opens "history.sqlite" in the data folder when
  // no store is open yet (a failed open is tried again by the next caller).
  StoreLock store();
  // The store lock when it is free at once, without opening anything;
  // nothing when another thread holds it.
  std::optional<StoreLock> try_store();
  // The store lock with the history's write lock taken (see StoreWrite), for
  // every write of the kit. While another process holds the write lock it
  // tries again and again for kWriteWait, letting the store lock go between
  // tries so that reads go on, then gives the busy error ("database is
  // locked"); any other failure to begin comes at once.
  std::expected<StoreWrite, collector::store::StoreError> write_store();
  // Runs `work` (collector::store::Store& -> Result<void>) in one batch of
  // writes (write_store) and commits it. The error is a message: "no store"
  // without a history store, "database is locked" while another program
  // holds the history's write lock, else the work's or the commit's.
  template <class Work>
  std::expected<void, std::string> write(Work&& work);

  // What the collect ticks of this kit remember of the stream files they
  // stored. Only for the holder of the store lock (`held`), which guards it.
  collector::collect::SeenFiles& seen_files(const StoreLock& held) {
    (void)held;
    return seen_files_;
  }

 private:
  std::filesystem::path data_folder_;
  std::unique_ptr<util::ThreadPool> runtime_;
  std::unique_ptr<resolver::Resolver> resolver_;
  std::mutex store_mutex_;
  std::optional<collector::store::Store> store_;
  std::optional<collector::store::StoreError> open_failure_;  // see StoreLock::open_failure
  std::optional<std::string> folder_failure_;
  collector::collect::SeenFiles seen_files_;                  // guarded by the store lock
};

template <class Work>
std::expected<void, std::string> KitState::write(Work&& work) {
  auto store = write_store();
  if (!store) return std::unexpected(std::move(store.error().message));
  if (!*store) return std::unexpected("no store");
  // A failed call undid only itself: what the batch holds besides is kept.
  if (auto done = std::forward<Work>(work)(**store); !done) return std::unexpected(std::move(done.error().message));
  if (auto kept = store->commit(); !kept) return std::unexpected(std::move(kept.error().message));
  return {};
}

// "history.sqlite" in `data_folder`, as a path SQLite opens as a file even
// when the folder's name begins with "file:".
std::filesystem::path database_path(const std::filesystem::path& data_folder);

// Creates the data folder (and its parents), then builds the kit state unless
// it is already built: a later call, with whatever folder or country, changes
// nothing else. Concurrent first calls wait for one build. A folder that
// cannot be created does not stop the start; the state keeps the reason, and
// every use of the store fails with it.
void init(const std::filesystem::path& data_folder, const std::string& country);

// The kit state; ends the process when `init` has not run.
KitState& state();

// The kit state's store lock (see KitState::store); ends the process when
// `init` has not run.
StoreLock store();
// The store lock only when it is free (see KitState::try_store); ends the
// process when `init` has not run.
std::optional<StoreLock> try_store();

// Shortcuts to the kit state's parts; each ends the process when `init` has
// not run.
const std::filesystem::path& data_folder();
util::ThreadPool& runtime();
resolver::Resolver& resolver();

// Writes `message` and a line break to standard error and aborts.
[[noreturn]] void fatal(const std::string& message);

}  // namespace dwbkit
