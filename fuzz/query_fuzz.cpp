// fuzz-sources: dwbkit/query_string.cpp dwbkit/times.cpp util/json_write.cpp util/number.cpp util/utf8.cpp
// Request paths arrive from the local web server: query decoding and the time
// bounds in them must take any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dwbkit/query_string.h"
#include "dwbkit/times.h"
#include "util/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto query = dwbkit::parse_query(text);
  for (const auto& [key, value] : query) {
    if (!util::is_valid_utf8(key) || !util::is_valid_utf8(value)) __builtin_trap();
    (void)dwbkit::parse_rfc3339_ms(value);
  }
  (void)dwbkit::parse_rfc3339_ms(text);
  return 0;
}
