#include "Dwellbook/cloud/folder_worker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>

namespace dwellbook::cloud {
namespace {

using namespace std::chrono_literals;

TEST(FolderWorkerTest, ResultsComeBackInOrderOnTheOwnersThread) {
  QObject owner;
  FolderWorker worker(&owner);
  std::vector<int> got;
  for (int i = 0; i < 3; ++i) {
    worker.post([i, &got]() -> FolderWorker::Then {
      return [i, &got] {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        got.push_back(i);
      };
    });
  }
  EXPECT_TRUE(got.empty());  // never inside the call
  ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 3; }, 10000));
  EXPECT_EQ(got, (std::vector<int>{0, 1, 2}));
}

// A read that never returns (a stalled network mount) must not hold up the
// owner's end: the worker goes at once, the job finishes on its own later,
// and neither its result nor a job not begun reaches anyone.
TEST(FolderWorkerTest, ItsEndNeverWaitsForAJobThatHangs) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> entered;
  auto delivered = std::make_shared<std::atomic<int>>(0);
  auto started = std::make_shared<std::atomic<int>>(0);
  auto sentinel = std::make_shared<int>(0);  // goes with the hung job, once its result is handled
  std::weak_ptr<int> jobAlive = sentinel;
  {
    auto owner = std::make_unique<QObject>();
    auto worker = std::make_unique<FolderWorker>(owner.get());
    worker->post([&entered, released, delivered, started, sentinel = std::move(sentinel)]() -> FolderWorker::Then {
      ++*started;
      entered.set_value();
      released.wait();
      return [delivered] { ++*delivered; };
    });
    worker->post([delivered, started]() -> FolderWorker::Then {
      ++*started;
      return [delivered] { ++*delivered; };
    });
    entered.get_future().wait();
    const auto before = std::chrono::steady_clock::now();
    worker.reset();
    owner.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
  }
  release.set_value();
  // The hung job ends now; had it posted its result, that would be queued.
  ASSERT_TRUE(QTest::qWaitFor([&] { return jobAlive.expired(); }, 10000));
  QCoreApplication::processEvents();
  EXPECT_EQ(*started, 1);
  EXPECT_EQ(*delivered, 0);
}

}  // namespace
}  // namespace dwellbook::cloud
