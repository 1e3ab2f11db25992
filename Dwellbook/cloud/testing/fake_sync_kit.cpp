/*
 * Scripted answers to the kit's outbox and restore calls, with every request kept for the test to
 * read. Every method, setters and getters alike, takes the one mutex, so the kit thread and the
 * test can share the page queue, the page source, the failure text and the logs. The getters
 * return copies made under the lock.
 */
#include "Dwellbook/cloud/testing/fake_sync_kit.h"

namespace dwellbook::cloud::testing {

void FakeSyncKit::queuePage(std::optional<std::string> reply) {
  std::lock_guard lock(mutex_);
  pages_.push_back(std::move(reply));
}

void FakeSyncKit::setPageSource(std::function<std::optional<std::string>(const std::string&)> source) {
  std::lock_guard lock(mutex_);
  source_ = std::move(source);
}

void FakeSyncKit::setRestoreReply(std::optional<std::string> reply) {
  std::lock_guard lock(mutex_);
  restoreReply_ = std::move(reply);
}

std::vector<std::string> FakeSyncKit::pageRequests() const {
  std::lock_guard lock(mutex_);
  return pageRequests_;
}

std::vector<std::string> FakeSyncKit::acknowledgements() const {
  std::lock_guard lock(mutex_);
  return acknowledgements_;
}

std::vector<std::string> FakeSyncKit::restoreRequests() const {
  std::lock_guard lock(mutex_);
  return restoreRequests_;
}

int FakeSyncKit::resets() const {
  std::lock_guard lock(mutex_);
  return resets_;
}

// The request is logged before any answer, so pageRequests() holds every call. A page source, once
// set, takes the place of the queue and leaves it untouched. With neither, the empty page is
// returned. A queued nullopt comes back as no answer, which differs from an exhausted queue.
std::optional<std::string> FakeSyncKit::outboxPending(const std::string& request) {
  std::lock_guard lock(mutex_);
  pageRequests_.push_back(request);
  if (source_) return source_(request);
  if (pages_.empty()) return std::string(kEmptyPage);
  auto reply = std::move(pages_.front());
  pages_.pop_front();
  return reply;
}

void FakeSyncKit::failAcknowledgements(std::optional<std::string> why) {
  std::lock_guard lock(mutex_);
  ackFailure_ = std::move(why);
}

// Recorded before the failure check, so a failed acknowledgement still shows. The failure text
// stays until failAcknowledgements(nullopt).
std::expected<void, std::string> FakeSyncKit::outboxSent(const std::string& acknowledgement) {
  std::lock_guard lock(mutex_);
  acknowledgements_.push_back(acknowledgement);
  if (ackFailure_) return std::unexpected(*ackFailure_);
  return {};
}

bool FakeSyncKit::outboxReset() {
  std::lock_guard lock(mutex_);
  ++resets_;
  return true;
}

std::optional<std::string> FakeSyncKit::restoreDays(const std::string& request) {
  std::lock_guard lock(mutex_);
  restoreRequests_.push_back(request);
  return restoreReply_;
}

}  // namespace dwellbook::cloud::testing
