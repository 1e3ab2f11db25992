// One tool call's run of the app core without a screen: the tool's
// arguments become a fixed sequence of core events, every data request the
// core makes is answered through the kit in this process, and the finished
// view model comes back. Render, timer, clipboard and system requests are
// dropped: nothing here draws, waits, copies or opens anything.
#pragma once

#include <expected>
#include <string>

#include "dwbkit/mcp/core_access.h"
#include "dwbkit/mcp/tool_call.h"
#include "util/json.h"

namespace dwbkit::mcp {

// The text a tool answers with when the core shows no dashboard and no
// banner that would say why.
inline constexpr std::string_view kNoHistoryText = "No screen time recorded yet. Open Dwellbook on this Mac first.";

// Drives the core with Start (locale "en", the clock and zone of `core`),
// SetDevice and SetMode from `arguments`, SetAnchor when a date is given,
// and ToggleShowAll when the app list still hides rows, then returns the
// parsed view model with its dashboard. SetDevice is left out when the
// core's memory (`core.memory`) says the call before left that device and
// period showing and the core holds fresh hour totals of the device: it
// would only make the core fetch and read what SetMode fetches again. Fails with "date must be
// YYYY-MM-DD, got <date>" for a date that is not a calendar day (after the
// first three events went out), with the core's or the JSON reader's error
// text, with the kit's error text when one of its requests failed, when the
// view has no dashboard with its banner or kNoHistoryText, and otherwise
// when the view does not answer the question asked (why_not_answered in
// answerable.h): a report never carries another period's or device's
// figures, nor zeros for a history without records.
std::expected<util::json::Value, std::string> query(const util::json::Value& arguments, const CoreAccess& core);

// Sends one event and answers every data request that follows from it.
// Fails with the core's error text or the JSON reader's fault in its reply.
std::expected<void, std::string> send(const util::json::Value& event, ToolCall& call);

// Answers the core's effect requests (a JSON array; anything else holds
// none) last first; the further requests an answer brings go on top, so the
// newest are answered before older ones. Only requests with a Data effect
// and an id that fits 32 bits get an answer. Stops at the first error of the
// core or fault in its reply, dropping what is left.
std::expected<void, std::string> answer_effect(const util::json::Value& requests, ToolCall& call);

}  // namespace dwbkit::mcp
