#include "util/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <stdexcept>

namespace util {
namespace {

TEST(ThreadPool, SubmitReturnsResultsAndCarriesExceptions) {
  ThreadPool pool(2);
  auto a = pool.submit([] { return 6 * 7; });
  auto b = pool.submit([]() -> int { throw std::runtime_error("boom"); });
  EXPECT_EQ(a.get(), 42);
  EXPECT_THROW(b.get(), std::runtime_error);
}

TEST(ThreadPool, DestructorRunsQueuedTasks) {
  std::atomic<int> ran{0};
  {
    ThreadPool pool(1);
    for (int i = 0; i < 50; ++i) pool.post([&] { ran++; });
  }
  EXPECT_EQ(ran.load(), 50);
}

// An owner that is going: the task under way finishes, the queued ones and
// later ones never run, and a wait for a dropped one returns.
TEST(ThreadPool, StopTakingDropsWhatHasNotStarted) {
  std::atomic<int> ran{0};
  std::latch started(1), release(1);
  {
    ThreadPool pool(1);
    pool.post([&] {
      started.count_down();
      release.wait();
      ran++;
    });
    started.wait();
    auto queued = pool.submit([&] { ran++; });
    pool.stopTaking();
    auto later = pool.submit([&] { ran++; });
    later.wait();
    EXPECT_THROW(queued.get(), std::future_error);
    release.count_down();
  }
  EXPECT_EQ(ran.load(), 1);
}

TEST(ParallelFor, VisitsEveryIndexOnceWithinWidth) {
  ThreadPool pool(8);
  std::vector<std::atomic<int>> seen(100);
  std::atomic<int> running{0}, peak{0};
  parallel_for(pool, seen.size(), 3, [&](std::size_t i) {
    int now = ++running;
    int p = peak.load();
    while (now > p && !peak.compare_exchange_weak(p, now)) {}
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    seen[i]++;
    --running;
  });
  for (auto& s : seen) EXPECT_EQ(s.load(), 1);
  EXPECT_LE(peak.load(), 3);
  EXPECT_GE(peak.load(), 2);
}

// Every worker is held until the loop has ended: the caller alone must finish
// it, and helpers that start afterwards must do nothing.
TEST(ParallelFor, FinishesWhileEveryWorkerIsBlocked) {
  ThreadPool pool(2);
  std::latch release(1);
  for (int i = 0; i < 2; ++i) pool.post([&] { release.wait(); });
  std::atomic<int> count{0};
  parallel_for(pool, 20, 8, [&](std::size_t) { count++; });
  EXPECT_EQ(count.load(), 20);
  release.count_down();
}

// A loop run from inside a worker of the same pool does not wait on itself.
TEST(ParallelFor, NestedInsideAWorker) {
  ThreadPool pool(1);
  auto f = pool.submit([&] {
    int sum = 0;
    std::mutex m;
    parallel_for(pool, 10, 4, [&](std::size_t i) {
      std::lock_guard lock(m);
      sum += static_cast<int>(i);
    });
    return sum;
  });
  EXPECT_EQ(f.get(), 45);
}

TEST(ParallelFor, RethrowsTheFirstException) {
  ThreadPool pool(2);
  EXPECT_THROW(parallel_for(pool, 10, 4,
                            [](std::size_t i) {
                              if (i == 3) throw std::runtime_error("x");
                            }),
               std::runtime_error);
}

}  // namespace
}  // namespace util
