// Lenient reading of JSON members, for the messages of a host and the view
// model alike: a member that is missing reads as null, a text member that is
// missing, null or not a string as the empty text, a list that is missing or
// not an array as no entries, so lookups chain and a report always comes out.
#pragma once

#include <string>
#include <string_view>

#include "util/json.h"

namespace dwbkit::mcp::members {

// Member `key` of `object`; a null value when it is missing (or `object` is
// not an object), so lookups can be chained.
const util::json::Value& member(const util::json::Value& object, std::string_view key);

// The text of member `key`, or the empty text.
const std::string& text(const util::json::Value& object, std::string_view key);

// The entries of list member `key`, or none.
const util::json::Array& list(const util::json::Value& object, std::string_view key);

// Member `key` written as JSON ("3" for a count, "null" when missing).
std::string json_text(const util::json::Value& object, std::string_view key);

}  // namespace dwbkit::mcp::members
