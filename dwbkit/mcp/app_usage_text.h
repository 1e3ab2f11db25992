// The answer of `get_app_usage`: the apps whose names hold the words asked
// for, each with its time, rank, share of the period's total, category,
// busiest hour and pickups, or, when
// none matches, the names of the apps that were used, so the caller can ask
// again with one that exists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "util/json.h"

namespace dwbkit::mcp {

// The search text of an "app" argument: trimmed of white space at both ends
// and lower-cased by the Unicode default rules.
std::string search_text(std::string_view app);

// The rows (of the dashboard's app list) whose lower-cased "name" holds
// `search` (already a search_text), in list order.
std::vector<const util::json::Value*> find_apps(const util::json::Array& rows, std::string_view search);

// The report for the call's `arguments` ("app" must give a non-empty search
// text; "device" names the device) over the view model of the headless run
// (its "dash" an object, its app list complete).
std::string app_usage_text(const util::json::Value& arguments, const util::json::Value& view);

}  // namespace dwbkit::mcp
