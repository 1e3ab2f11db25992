// Test support: a host that answers from a table, records every call (from
// any thread), and can hold its requests back until a test lets them go.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Panel/core/protocols.h"

namespace panel::testing {

class RecordingHost : public PanelHost {
 public:
  // Replies by exact path (query included); anything else 404 {"error":"not found"}.
  void answer(const std::string& path, HostReply reply);
  // Replies for paths the table does not hold (overrides the 404).
  void answerOthers(std::function<HostReply(const std::string& path)> reply);
  void setSetup(std::optional<std::string> facts);

  // While held, get() and setup() wait until release().
  void hold();
  void release();

  std::vector<std::string> paths() const;  // every get, in arrival order
  int setupCalls() const;
  std::vector<SystemRequest> systemRequests;  // main thread only
  std::vector<QString> copies;                 // main thread only

  HostReply get(std::string_view pathAndQuery) override;
  std::optional<std::string> setup() override;
  void system(const SystemRequest& request) override { systemRequests.push_back(request); }
  void copy(const QString& text) override { copies.push_back(text); }

 private:
  void waitWhileHeld(std::unique_lock<std::mutex>& lock);

  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
  std::map<std::string, HostReply> replies_;
  std::function<HostReply(const std::string&)> others_;
  std::optional<std::string> setup_;
  std::vector<std::string> paths_;
  int setupCalls_ = 0;
};

}  // namespace panel::testing
