// A stand-in for the kit's cloud functions: scripted page and restore
// replies, and a record of every text the writer sent. Safe to call from the
// writer's kit thread while the test reads it.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Dwellbook/cloud/sync_kit.h"

namespace dwellbook::cloud::testing {

class FakeSyncKit final : public SyncKit {
 public:
  // The empty page: what the kit answers when nothing is due.
  static constexpr char kEmptyPage[] = R"({"more":false,"records":[]})";

  // Page replies in order; once they run out, every page is kEmptyPage.
  void queuePage(std::optional<std::string> reply);
  // Answers every page request from now on (instead of the queue).
  void setPageSource(std::function<std::optional<std::string>(const std::string& request)> source);
  void setRestoreReply(std::optional<std::string> reply);
  // Every acknowledgement from now on fails with `why` (none: stored again).
  // A failed one is still recorded in acknowledgements().
  void failAcknowledgements(std::optional<std::string> why);

  std::vector<std::string> pageRequests() const;
  std::vector<std::string> acknowledgements() const;
  std::vector<std::string> restoreRequests() const;
  int resets() const;

  std::optional<std::string> outboxPending(const std::string& request) override;
  std::expected<void, std::string> outboxSent(const std::string& acknowledgement) override;
  bool outboxReset() override;
  std::optional<std::string> restoreDays(const std::string& request) override;

 private:
  mutable std::mutex mutex_;
  std::deque<std::optional<std::string>> pages_;
  std::function<std::optional<std::string>(const std::string&)> source_;
  std::optional<std::string> ackFailure_;
  std::optional<std::string> restoreReply_ = R"({"errors":[],"intervals":0,"later":0,"restored_days":0})";
  std::vector<std::string> pageRequests_;
  std::vector<std::string> acknowledgements_;
  std::vector<std::string> restoreRequests_;
  int resets_ = 0;
};

}  // namespace dwellbook::cloud::testing
