#include "Dwellbook/cloud/folder_worker.h"

#include <QMetaObject>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace dwellbook::cloud {

struct FolderWorker::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<Then()>> jobs;
  QObject* owner = nullptr;  // none once the worker is gone

  void loop() {
    for (;;) {
      std::function<Then()> job;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return owner == nullptr || !jobs.empty(); });
        if (owner == nullptr) return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      Then then = job();
      // Posted under the lock: the owner cannot go between the check and the
      // post, and a call posted before it goes is dropped with its events.
      std::lock_guard lock(mutex);
      if (owner == nullptr) return;
      QMetaObject::invokeMethod(owner, std::move(then), Qt::QueuedConnection);
    }
  }
};

FolderWorker::FolderWorker(QObject* owner) : state_(std::make_shared<State>()) {
  state_->owner = owner;
  std::thread([state = state_] { state->loop(); }).detach();
}

FolderWorker::~FolderWorker() {
  {
    std::lock_guard lock(state_->mutex);
    state_->owner = nullptr;
    state_->jobs.clear();
  }
  state_->wake.notify_all();
}

void FolderWorker::post(std::function<Then()> job) {
  {
    std::lock_guard lock(state_->mutex);
    state_->jobs.push_back(std::move(job));
  }
  state_->wake.notify_one();
}

}  // namespace dwellbook::cloud
