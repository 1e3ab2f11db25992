// Whether the view a tool call ended with answers the question asked. The
// core keeps showing the period it showed before when a fetch fails, moves a
// day outside the history to its first or last day, and shows a history
// without any use as zeros; none of these may reach the assistant as an
// answer to the question it asked.
#pragma once

#include <optional>
#include <string>

#include "dwbkit/mcp/tool_call.h"
#include "util/json.h"

namespace dwbkit::mcp {

// Why `view` (the parsed view model after the call's events, its "dash" an
// object, no kit request of the call failed) cannot answer `arguments`; none
// when it can. In this order:
// - the device has no recorded use (its "firstDay" is null): "No screen time
//   recorded yet. …" when the whole history is empty, else that nothing is
//   recorded yet on that device;
// - the "date" is after the view's "today": says so, naming today;
// - the period of the "date" ends before the device's first recorded day
//   (not for "all"): nothing was recorded then, naming the first day;
// - the dashboard shows another device, period or first day than asked.
std::optional<std::string> why_not_answered(const util::json::Value& arguments, const util::json::Value& view,
                                            ToolCall& call);

}  // namespace dwbkit::mcp
