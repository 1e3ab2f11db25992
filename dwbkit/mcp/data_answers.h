// Answers to the core's data requests, made from the kit's request interface
// in this process. Three things differ from the desktop panel: the setup
// facts are a fixed record that says everything is ready (the query server
// only reads what the desktop app collected), overrides are never saved,
// and progress is not asked for.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "dwbkit/mcp/core_access.h"
#include "util/json.h"

namespace dwbkit::mcp {

// The reply body of `request` (a path with its query), parsed; a body that
// is not JSON counts as null. Status 200 succeeds; any other status fails
// with the body's "error" text, or "no data" when it has none.
std::expected<util::json::Value, std::string> get(std::string_view request, const CoreAccess& core);

// Member `name` of a request's "Data" object percent-encoded for a query;
// the empty text when it is missing or not a text.
std::string form_value(const util::json::Value& data, std::string_view name);

// Setup facts of a Mac and one iPhone, both streams current at `now_ms`:
// with them the core shows the dashboard and never its setup screen.
util::json::Value ready_setup_facts(double now_ms);

// The "result" for one data request (the "Data" object of an effect): the
// kit's answer under the request's "kind", an "error" result when the kit
// fails (the core handles it as a failed request of its fetch), and
// {"kind":"error","message":"unknown request"} for "progress" and unknown
// kinds.
util::json::Value data_result(const util::json::Value& data, double now_ms, const CoreAccess& core);

// The answer record for a data request: {"now_ms": now, "result": result},
// "now_ms" null when `now_ms` is not finite.
util::json::Value data_answer(const util::json::Value& data, double now_ms, const CoreAccess& core);

}  // namespace dwbkit::mcp
