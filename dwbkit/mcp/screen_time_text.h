// The answer of `get_screen_time`: what the dashboard shows, said in plain
// English lines. Every figure and label is a text of the view model; only
// the fixed pieces of the lines are written here.
#pragma once

#include <string>

#include "util/json.h"

namespace dwbkit::mcp {

// The report for the call's `arguments` (for the device label) and the view
// model the headless run produced (its "dash" an object): header, headline,
// categories, chart bars with use ("By hour", "By day", or "By week" for all
// data in weekly bars; a bar whose total is zero in any written form is left
// out), the first 15 apps, parts of the day, pickups (a day's total and first
// pickup; over longer periods the total, the daily average and the busiest
// hour) and the updated line, each only when the view has it, joined with
// line breaks (none after the last).
std::string screen_time_text(const util::json::Value& arguments, const util::json::Value& view);

}  // namespace dwbkit::mcp
