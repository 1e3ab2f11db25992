// A fixed set of worker threads behind one queue, and a bounded parallel loop
// that never needs a free worker to make progress.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace util {

class ThreadPool {
 public:
  // Starts `workers` threads (at least one).
  explicit ThreadPool(std::size_t workers);
  // Runs every task still queued, then joins the workers.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Queues `task`; it runs once on some worker (none once the pool has
  // stopped taking tasks). A task must not throw.
  void post(std::move_only_function<void()> task);

  // Drops the tasks not started yet and every one posted from now on (the
  // future of a dropped submit() holds a broken promise, so a wait for it
  // returns at once); tasks under way run on, and the destructor still joins
  // them. For an owner that is going and has no use for work it queued.
  void stopTaking();

  // Queues `fn` and returns the future of its result; an exception thrown by
  // `fn` is stored in the future.
  template <class F>
  auto submit(F&& fn) -> std::future<std::invoke_result_t<std::decay_t<F>>> {
    using R = std::invoke_result_t<std::decay_t<F>>;
    std::packaged_task<R()> task(std::forward<F>(fn));
    auto future = task.get_future();
    post([task = std::move(task)]() mutable { task(); });
    return future;
  }

  std::size_t size() const { return threads_.size(); }

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::move_only_function<void()>> queue_;
  bool stopping_ = false;
  bool taking_ = true;
  std::vector<std::thread> threads_;
};

// Calls fn(i) for every i in [0, n), at most `width` calls at a time. The
// calling thread takes part and up to width - 1 helpers are posted to `pool`;
// the caller waits only for calls already under way, never for a helper to
// start, so the loop finishes even when every worker is busy or blocked (or
// the caller is a worker itself). The first exception thrown by fn is
// rethrown here after every started call has ended; later indexes are then
// skipped.
void parallel_for(ThreadPool& pool, std::size_t n, std::size_t width, const std::function<void(std::size_t)>& fn);

}  // namespace util
