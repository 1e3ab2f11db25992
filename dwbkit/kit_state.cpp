#include "dwbkit/kit_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <system_error>
#include <thread>

#include "dwbkit/data_dir.h"
#include "resolver/resolver.h"
#include "util/thread_pool.h"

namespace dwbkit {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRuntimeWorkers = 2;

// The pauses between tries for the write lock: short at first (another
// writer's transaction mostly ends within milliseconds), longer while the
// lock stays held, so that a held history costs a few dozen tries a second.
constexpr std::chrono::milliseconds kFirstPause{5};
constexpr std::chrono::milliseconds kLongestPause{50};

// A history made here is the user's alone: the empty file is made 0600 before
// SQLite opens it (SQLite would make it 0644), and SQLite gives its -wal and
// -shm files the database's bits. A failure shows as the open's own.
void create_private_file(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
}

// The one-time cell: null until the first init has built the state, which
// then lives as long as the process.
std::atomic<KitState*> g_state{nullptr};
std::once_flag g_built;

}  // namespace

void fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

KitState::KitState(fs::path data_folder, std::string country) : data_folder_(std::move(data_folder)) {
  try {
    runtime_ = std::make_unique<util::ThreadPool>(kRuntimeWorkers);
  } catch (const std::exception& e) {
    fatal(std::string("runtime: ") + e.what());
  }
  auto built = resolver::Resolver::open(data_folder_, std::move(country));
  if (!built) fatal("resolver: " + built.error());
  resolver_ = std::move(*built);
}

KitState::KitState(fs::path data_folder, std::unique_ptr<resolver::Resolver> resolver)
    : data_folder_(std::move(data_folder)), resolver_(std::move(resolver)) {
  try {
    runtime_ = std::make_unique<util::ThreadPool>(kRuntimeWorkers);
  } catch (const std::exception& e) {
    fatal(std::string("runtime: ") + e.what());
  }
}

KitState::~KitState() = default;

StoreLock KitState::store() {
  std::unique_lock lock(store_mutex_);
  if (!store_) {
    // A failure leaves the field empty; the next caller tries again.
    const fs::path path = database_path(data_folder_);
    std::error_code ec;
    const auto status = fs::status(path, ec);
    const bool file_there = fs::exists(status) && !fs::is_directory(status);
    if (!fs::exists(status)) create_private_file(path);
    auto opened = collector::store::Store::open(path);
    if (opened) {
      store_.emplace(std::move(*opened));
      open_failure_.reset();
    } else {
      // A history that cannot be opened or made is a failure that names the
      // folder, never a history without use; a folder that could not be
      // created gives that reason rather than the database's.
      const bool folder_missing = !file_there && !fs::is_directory(data_folder_, ec);
      const std::string reason =
          folder_missing ? folder_failure_.value_or("not a folder") : std::move(opened.error().message);
      open_failure_ = collector::store::StoreError{opened.error().code,
                                                   "cannot open the history in " + data_folder_.string() + ": " + reason};
    }
  }
  return StoreLock(std::move(lock), &store_, &open_failure_);
}

std::optional<StoreLock> KitState::try_store() {
  std::unique_lock lock(store_mutex_, std::try_to_lock);
  if (!lock.owns_lock()) return std::nullopt;
  return StoreLock(std::move(lock), &store_, &open_failure_);
}

std::expected<StoreWrite, collector::store::StoreError> KitState::write_store() {
  const auto deadline = std::chrono::steady_clock::now() + kWriteWait;
  auto pause = kFirstPause;
  for (;;) {
    StoreLock lock = store();
    if (!lock) return StoreWrite(std::move(lock));
    auto begun = lock->begin_batch();
    if (begun) return StoreWrite(std::move(lock));
    const auto now = std::chrono::steady_clock::now();
    if (!begun.error().busy() || now >= deadline) return std::unexpected(std::move(begun.error()));
    // Between tries the store lock is free: reads need no write lock, and
    // take their turn meanwhile.
    { StoreLock released = std::move(lock); }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, kLongestPause);
  }
}

StoreWrite::~StoreWrite() {
  if (open_) (void)commit();
}

collector::store::Result<void> StoreWrite::commit() {
  if (!std::exchange(open_, false)) return {};
  return (*lock_)->end_batch();
}

fs::path database_path(const fs::path& data_folder) {
  fs::path path = data_folder / "history.sqlite";
  // SQLite reads a name that begins with "file:" as a URI: a relative data
  // folder named so must still be opened as the file it names.
  if (path.is_relative()) path = fs::path(".") / path;
  return path;
}

void init(const fs::path& data_folder, const std::string& country) {
  // A folder that cannot be made shows later, as a store that cannot open
  // with this reason.
  const auto created = create_data_dir(data_folder);
  std::call_once(g_built, [&] {
    auto* built = new KitState(data_folder, country);
    if (!created) built->set_folder_failure(created.error());
    g_state.store(built, std::memory_order_release);
  });
}

KitState& state() {
  KitState* s = g_state.load(std::memory_order_acquire);
  if (!s) fatal("dwb_init must be called first");
  return *s;
}

StoreLock store() { return state().store(); }
std::optional<StoreLock> try_store() { return state().try_store(); }
const fs::path& data_folder() { return state().data_folder(); }
util::ThreadPool& runtime() { return state().runtime(); }
resolver::Resolver& resolver() { return state().resolver(); }

}  // namespace dwbkit
