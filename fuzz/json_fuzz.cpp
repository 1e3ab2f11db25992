// fuzz-sources: util/json.cpp util/json_read.cpp util/json_write.cpp util/number.cpp util/utf8.cpp
//
// Any input either fails with a positioned fault or reads to a value that,
// written and read again, is the same value and writes to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "util/json.h"

namespace {

using util::json::DuplicateKeys;
using util::json::ParseOptions;

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto refused = util::json::parse(text, ParseOptions{DuplicateKeys::kRefuse});
  const auto last_wins = util::json::parse(text, ParseOptions{DuplicateKeys::kLastWins});

  // Refusing repeated keys only ever adds faults.
  if (refused) check(last_wins && *last_wins == *refused);

  for (const auto* parsed : {&refused, &last_wins}) {
    if (!*parsed) {
      const auto& error = parsed->error();
      check(!error.description.empty() && error.line >= 1 && error.column <= size);
      continue;
    }
    const std::string written = util::json::write(**parsed);
    const auto again = util::json::parse(written, ParseOptions{DuplicateKeys::kRefuse});
    check(again.has_value());
    check(*again == **parsed);
    check(util::json::write(*again) == written);
  }
  return 0;
}
