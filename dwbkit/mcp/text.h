// Small text helpers of the query server.
#pragma once

#include <string_view>

namespace dwbkit::mcp {

// `text` without the Unicode white space (tabs, line breaks, blanks, the
// no-break and ideographic spaces, ...) at either end. Bytes that are not
// UTF-8 are kept as they are.
std::string_view trim_white_space(std::string_view text);

}  // namespace dwbkit::mcp
