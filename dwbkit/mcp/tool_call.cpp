#include "dwbkit/mcp/tool_call.h"

namespace dwbkit::mcp {

std::expected<util::json::Value, std::string> get(std::string_view request, const CoreAccess& core) {
  const Reply reply = core.request(request);
  auto parsed = util::json::parse(reply.body, {.duplicate_keys = util::json::DuplicateKeys::kLastWins});
  util::json::Value body = parsed ? std::move(*parsed) : util::json::Value();
  if (reply.status == 200) return body;
  if (const util::json::Value* error = body.find("error"); error && error->is_string()) {
    return std::unexpected(error->as_string());
  }
  return std::unexpected("no data");
}

const std::expected<util::json::Value, std::string>& ToolCall::reply(std::string_view request) {
  auto it = replies_.find(request);
  if (it == replies_.end()) it = replies_.emplace(std::string(request), get(request, core_)).first;
  return it->second;
}

}  // namespace dwbkit::mcp
