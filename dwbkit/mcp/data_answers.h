// Answers to the core's data requests, made from the kit's request interface
// in this process. Three things differ from the desktop panel: the setup
// facts are a fixed record that says everything is ready (the query server
// only reads what the desktop app collected), overrides are never saved,
// and progress is not asked for.
#pragma once

#include <string>
#include <string_view>

#include "dwbkit/mcp/tool_call.h"
#include "util/json.h"

namespace dwbkit::mcp {

// Member `name` of a request's "Data" object percent-encoded for a query;
// the empty text when it is missing or not a text.
std::string form_value(const util::json::Value& data, std::string_view name);

// Setup facts of a Mac and one iPhone, both streams current at `now_ms`:
// with them the core shows the dashboard and never its setup screen.
util::json::Value ready_setup_facts(double now_ms);

// The answer record for one data request (the "Data" object of an effect),
// as JSON text: {"now_ms": the call's time (null when not finite), "result":
// the kit's reply filed under the request's "kind"}. A failed kit request
// gives {"kind":"error","message":…}, which the core handles as a failed
// request of its fetch ("overrides" gives empty overrides instead);
// "progress" and unknown kinds give the message "unknown request".
std::string data_answer(const util::json::Value& data, ToolCall& call);

}  // namespace dwbkit::mcp
