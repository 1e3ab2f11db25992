// The tools' arguments as the core's values. Every comparison is exact and
// case-sensitive; a member that is missing or of another kind takes the
// default, and so does an "arguments" value that is not an object.
#pragma once

#include <optional>
#include <string>

#include "util/json.h"

namespace dwbkit::mcp {

// "mac" and "all" as given; anything else (also "iphone", "Mac") is "ios".
std::string core_device(const util::json::Value& arguments);

// "day", "week", "month" or "all" as given; anything else is "day".
std::string core_period(const util::json::Value& arguments);

// The "date" argument when it is a non-empty text, unchanged (not checked
// here); none for the empty text, a missing date or another kind.
std::optional<std::string> date_argument(const util::json::Value& arguments);

// The device as the reports name it: "Mac", "All Devices" or "iPhone"
// (missing, "iphone", "Mac", a number, ...).
std::string device_label(const util::json::Value& arguments);

}  // namespace dwbkit::mcp
