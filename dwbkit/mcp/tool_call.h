// One tool call's fixed values: the core and kit it drives, the time it
// gives every event and answer, and the kit's replies it has already had.
#pragma once

#include <expected>
#include <map>
#include <string>
#include <string_view>

#include "dwbkit/mcp/core_access.h"
#include "util/json.h"

namespace dwbkit::mcp {

// The reply body of `request` (a path with its query), parsed; a body that
// is not JSON counts as null. Status 200 succeeds; any other status fails
// with the body's "error" text, or "no data" when it has none.
std::expected<util::json::Value, std::string> get(std::string_view request, const CoreAccess& core);

class ToolCall {
 public:
  // `core` must outlive the call.
  ToolCall(const CoreAccess& core, double now_ms) : core_(core), now_ms_(now_ms) {}
  ToolCall(const ToolCall&) = delete;
  ToolCall& operator=(const ToolCall&) = delete;

  const CoreAccess& core() const { return core_; }
  double now_ms() const { return now_ms_; }

  // get() of `request`, asked of the kit once per call: after each of the
  // call's events the core asks for the same status and windows again, and
  // one call reports on one reading of the history.
  const std::expected<util::json::Value, std::string>& reply(std::string_view request);

 private:
  const CoreAccess& core_;
  const double now_ms_;
  std::map<std::string, std::expected<util::json::Value, std::string>, std::less<>> replies_;
};

}  // namespace dwbkit::mcp
