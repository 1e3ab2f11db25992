// The answer of `get_screen_time`: what the dashboard shows, said in plain
// English lines. Every figure and label is a text of the view model; only
// the fixed pieces of the lines are written here.
#pragma once

#include <string>

#include "util/json.h"

namespace dwbkit::mcp {

// The report for the call's `arguments` (for the device label) and the view
// model the headless run produced (its "dash" an object): header, headline,
// categories, chart bars with use, the first 15 apps, parts of the day,
// pickups and the updated line, each only when the view has it, joined with
// line breaks (none after the last).
std::string screen_time_text(const util::json::Value& arguments, const util::json::Value& view);

}  // namespace dwbkit::mcp
