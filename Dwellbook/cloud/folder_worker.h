// The thread the record folder's file work runs on, one job after another.
// It is never joined: a read that does not return (a folder on a stalled
// network mount) must not keep the application from quitting. Its owner may
// go at any time; the job under way then finishes on its own, the jobs not
// started are dropped, and no result reaches the owner.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace dwellbook::cloud {

class FolderWorker {
 public:
  // What a job hands back: called on the owner's thread, unless it is gone.
  using Then = std::function<void()>;

  // `owner` receives the results as queued calls; it must outlive this worker.
  explicit FolderWorker(QObject* owner);
  // Returns at once, whatever the thread is doing.
  ~FolderWorker();
  FolderWorker(const FolderWorker&) = delete;
  FolderWorker& operator=(const FolderWorker&) = delete;

  // Runs `job` on the thread after the jobs posted before it. The job holds
  // no reference to the owner: it may outlive it.
  void post(std::function<Then()> job);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace dwellbook::cloud
