#include "shared/export/text_format.h"

#include <cmath>

#include "util/json.h"
#include "util/number.h"

namespace shared::export_ {
namespace {

// An app listed on a day needs this many seconds of use that day.
constexpr double kListedSeconds = 30;

}  // namespace

std::string json_string(std::string_view text) {
  std::string out;
  util::json::write_string(out, text);
  return out;
}

double rounded(double x) {
  if (!std::isfinite(x)) return x;
  // Fixed notation with a precision rounds the exact binary value, ties to
  // even, as printf does.
  return util::number::parse(util::number::fixed(x, 1)).value_or(x);
}

std::string number_text(double x) {
  if (!std::isfinite(x)) return "null";
  if (x == 0) return "0";
  // Fixed notation without a precision: the fewest characters that read back
  // as `x`, never an exponent, never a bare ".0".
  return util::number::fixed_shortest(x);
}

std::optional<std::string> first_long_entry(NameSecondsIter& at, NameSecondsIter end) {
  for (; at != end; ++at) {
    if (at->second < kListedSeconds) continue;
    std::string out = json_string(at->first);
    out += ':';
    out += number_text(rounded(at->second / 60));
    ++at;
    return out;
  }
  return std::nullopt;
}

}  // namespace shared::export_
