/*
 * Every method takes the one mutex, so a test may read paths() and setupCalls() while other
 * threads call get() and setup(). Those two record the call before they wait on the hold. A test
 * can therefore see that a request arrived while its answer is still held back.
 */
#include "Panel/testing/recording_host.h"

namespace panel::testing {

void RecordingHost::answer(const std::string& path, HostReply reply) {
  std::lock_guard lock(mutex_);
  replies_[path] = std::move(reply);
}

void RecordingHost::answerOthers(std::function<HostReply(const std::string&)> reply) {
  std::lock_guard lock(mutex_);
  others_ = std::move(reply);
}

void RecordingHost::setSetup(std::optional<std::string> facts) {
  std::lock_guard lock(mutex_);
  setup_ = std::move(facts);
}

void RecordingHost::hold() {
  std::lock_guard lock(mutex_);
  held_ = true;
}

void RecordingHost::release() {
  {
    std::lock_guard lock(mutex_);
    held_ = false;
  }
  released_.notify_all();
}

void RecordingHost::waitWhileHeld(std::unique_lock<std::mutex>& lock) {
  // wait() unlocks the mutex while it sleeps, which lets release() and the readers run meanwhile.
  released_.wait(lock, [this] { return !held_; });
}

std::vector<std::string> RecordingHost::paths() const {
  std::lock_guard lock(mutex_);
  return paths_;
}

int RecordingHost::setupCalls() const {
  std::lock_guard lock(mutex_);
  return setupCalls_;
}

HostReply RecordingHost::get(std::string_view pathAndQuery) {
  std::unique_lock lock(mutex_);
  const std::string path(pathAndQuery);
  paths_.push_back(path);
  waitWhileHeld(lock);
  if (auto it = replies_.find(path); it != replies_.end()) return it->second;
  // The others_ function runs with the mutex held. If it called back into this host, for example
  // paths(), the call would block on that same mutex.
  if (others_) return others_(path);
  return HostReply{404, R"({"error":"not found"})"};
}

std::optional<std::string> RecordingHost::setup() {
  std::unique_lock lock(mutex_);
  ++setupCalls_;
  waitWhileHeld(lock);
  return setup_;
}

}  // namespace panel::testing
