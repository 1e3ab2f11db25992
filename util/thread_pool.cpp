#include "util/thread_pool.h"

#include <atomic>
#include <exception>
#include <memory>

namespace util {

ThreadPool::ThreadPool(std::size_t workers) {
  if (workers == 0) workers = 1;
  threads_.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void ThreadPool::post(std::move_only_function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (!taking_) return;  // dropped outside the lock, as the task goes
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void ThreadPool::stopTaking() {
  std::deque<std::move_only_function<void()>> dropped;
  std::lock_guard lock(mutex_);
  taking_ = false;
  dropped.swap(queue_);
  // `dropped` goes after the lock: a task's captures may post again.
}

void ThreadPool::work() {
  for (;;) {
    std::move_only_function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping and drained
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

namespace {

// Shared between the caller and its helpers. A helper that starts after the
// loop has ended finds no index left and touches nothing but this state, which
// it keeps alive through its shared_ptr.
struct LoopState {
  std::size_t n = 0;
  const std::function<void(std::size_t)>* fn = nullptr;  // valid while finished < n
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable all_done;
  std::size_t finished = 0;
  std::exception_ptr error;

  void drain() {
    for (;;) {
      std::size_t i = next.fetch_add(1);
      if (i >= n) return;
      bool skip;
      {
        std::lock_guard lock(mutex);
        skip = error != nullptr;
      }
      if (!skip) {
        try {
          (*fn)(i);
        } catch (...) {
          std::lock_guard lock(mutex);
          if (!error) error = std::current_exception();
        }
      }
      std::lock_guard lock(mutex);
      if (++finished == n) all_done.notify_all();
    }
  }
};

}  // namespace

void parallel_for(ThreadPool& pool, std::size_t n, std::size_t width, const std::function<void(std::size_t)>& fn) {
  if (n == 0) return;
  auto state = std::make_shared<LoopState>();
  state->n = n;
  state->fn = &fn;
  std::size_t helpers = std::min(width == 0 ? 1 : width, n) - 1;
  for (std::size_t h = 0; h < helpers; ++h) pool.post([state] { state->drain(); });
  state->drain();
  std::unique_lock lock(state->mutex);
  state->all_done.wait(lock, [&] { return state->finished == n; });
  if (state->error) std::rethrow_exception(state->error);
}

}  // namespace util
