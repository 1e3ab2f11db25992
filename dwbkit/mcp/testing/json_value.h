// Test support: a JSON text a test writes out, as a value.
#pragma once

#include <string_view>

#include "util/json.h"

namespace dwbkit::mcp::testing {

// The parsed text; a text that does not parse throws, failing the test.
inline util::json::Value json(std::string_view text) { return util::json::parse(text).value(); }

}  // namespace dwbkit::mcp::testing
