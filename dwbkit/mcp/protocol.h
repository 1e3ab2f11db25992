// The query server's side of the Model Context Protocol: JSON-RPC 2.0
// messages, one per line, the methods "initialize", "ping", "tools/list" and
// "tools/call", and the two read-only tools `get_screen_time` and
// `get_app_usage`. No protocol state is kept: any method may come at any
// time, "initialize" as often as the host likes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dwbkit/mcp/core_access.h"
#include "util/json.h"

namespace dwbkit::mcp {

// The protocol version answered when the host names none.
inline constexpr std::string_view kDefaultProtocolVersion = "2025-06-18";

// The properties "device", "period" and "date" that both tools take, built
// afresh for each definition.
util::json::Value period_properties();

// The "result" of "tools/list": both definitions, `get_screen_time` first.
util::json::Value tool_list();

// The "result" of "initialize" for its "params": the host's
// "protocolVersion" echoed when it is a text, else kDefaultProtocolVersion.
util::json::Value initialize_result(const util::json::Value& params);

// The "result" of "tools/call" for its "params": {"content": [one text],
// "isError": bool}. Every failure (an unknown tool, a bad date, a core error,
// no history) is such a result with "isError" true, never a JSON-RPC error.
util::json::Value call_tool(const util::json::Value& params, const CoreAccess& core);

// The reply to one parsed message, none for anything without an "id" (the
// host's notifications) and for values that are not objects. An unknown
// method is the -32601 error "unknown method <method>".
std::optional<util::json::Value> handle(const util::json::Value& request, const CoreAccess& core);

// The reply line (compact JSON, no line break) to one input line, none when
// nothing is to be written: a line of white space, or a message handle()
// does not answer. A line that is not one JSON document gets the -32700
// error with "id" null and the reader's fault ("expected value at line 1
// column 1").
std::optional<std::string> reply_line(std::string_view line, const CoreAccess& core);

}  // namespace dwbkit::mcp
