// One tool call's fixed values: the core and kit it drives, the time it
// gives every event and answer, and the kit's replies it has already had.
#pragma once

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "dwbkit/mcp/core_access.h"
#include "util/json.h"

namespace dwbkit::mcp {

// A kit reply's body, parsed; a body that is not JSON counts as null. Status
// 200 succeeds; any other status fails with the body's "error" text, or "no
// data" when it has none.
std::expected<util::json::Value, std::string> read_reply(const Reply& reply);

class ToolCall {
 public:
  // `core` must outlive the call.
  ToolCall(const CoreAccess& core, double now_ms) : core_(core), now_ms_(now_ms) {}
  ToolCall(const ToolCall&) = delete;
  ToolCall& operator=(const ToolCall&) = delete;

  const CoreAccess& core() const { return core_; }
  double now_ms() const { return now_ms_; }

  // The kit's reply to `request` (a path with its query), asked of the kit once per call: after
  // each of the call's events the core asks for the same status and windows
  // again, and one call reports on one reading of the history.
  const Reply& kit_reply(std::string_view request);

  // read_reply() of that reply, parsed once.
  const std::expected<util::json::Value, std::string>& reply(std::string_view request);

  // What the call's answers gave the core: hour totals for `device`, an
  // error result. Kept for the core's memory (DriveMemory).
  void gave_totals(const std::string& device) { totals_given_[device] = now_ms_; }
  void gave_error() { gave_error_ = true; }
  const std::map<std::string, double>& totals_given() const { return totals_given_; }
  bool gave_error_result() const { return gave_error_; }

  // The first failure of a kit request the core reads its figures from
  // (status, events, names, hour totals). The core keeps the period it
  // showed before such a failure, so a call that had one cannot answer.
  void kit_failed(const std::string& message) {
    if (!kit_failure_) kit_failure_ = message;
  }
  const std::optional<std::string>& kit_failure() const { return kit_failure_; }

 private:
  struct Entry {
    Reply reply;
    std::optional<std::expected<util::json::Value, std::string>> parsed;
  };
  Entry& entry(std::string_view request);

  const CoreAccess& core_;
  const double now_ms_;
  std::map<std::string, Entry, std::less<>> replies_;
  std::map<std::string, double> totals_given_;
  bool gave_error_ = false;
  std::optional<std::string> kit_failure_;
};

}  // namespace dwbkit::mcp
