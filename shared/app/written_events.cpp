#include "shared/app/written_events.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "shared/app/plain_text.h"
#include "util/json.h"
#include "util/number.h"
#include "util/utf8.h"

namespace shared::app {
namespace {

using plain_text::is_digit;
using plain_text::text_end;

// Whether `token` (a sign, digits and one point, the caller has checked
// nothing else stands in it) is what the writer writes for its value, told
// from its digits alone: a decimal of at most 15 significant digits reads
// as a double whose shortest form has those very digits (a double holds 15
// decimal digits), and the writer lays it out as it stands when it has no
// exponent form and no needless zero. Nothing when that cannot be told so.
std::optional<bool> written_as_decimal(std::string_view token) {
  const std::size_t sign = token.starts_with('-') ? 1 : 0;
  const std::size_t point = token.find('.');
  if (point == std::string_view::npos || point == sign || point + 1 == token.size()) return false;
  const std::string_view whole = token.substr(sign, point - sign);
  const std::string_view fraction = token.substr(point + 1);
  if (whole.size() > 1 && whole[0] == '0') return false;
  if (fraction == "0") {  // 60.0, 0.0: a whole number
    const std::size_t last = whole.find_last_not_of('0');
    if (whole.size() > 16 || (last != std::string_view::npos && last >= 15)) return std::nullopt;
    return true;
  }
  if (fraction.back() == '0') return false;
  if (whole == "0") {  // 0.5, 0.0001: up to four zeros before the first digit
    const std::size_t zeros = fraction.find_first_not_of('0');
    if (zeros > 4 || fraction.size() - zeros > 15) return std::nullopt;
    return true;
  }
  if (whole.size() > 16 || whole.size() + fraction.size() > 15) return std::nullopt;
  return true;
}

// The strict cursor of the writer's own form.
class Written {
 public:
  explicit Written(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  bool take(std::string_view literal) {
    if (static_cast<std::size_t>(end_ - p_) < literal.size() || std::memcmp(p_, literal.data(), literal.size()) != 0) {
      return false;
    }
    p_ += literal.size();
    return true;
  }

  bool done() const { return p_ == end_; }

  // A text the writer writes as it stands: no byte it escapes, valid UTF-8.
  bool string() {
    if (!take("\"")) return false;
    bool high = false;
    const char* close = text_end(p_, end_, high);
    if (close == nullptr) return false;
    if (high && !util::is_valid_utf8(std::string_view(p_, static_cast<std::size_t>(close - p_)))) return false;
    p_ = close + 1;
    return true;
  }

  // A number in the writer's form. An integer the reader keeps as one is
  // written back with the same digits; any other number is a double, written
  // back the same only when the text is its shortest form.
  bool number() {
    const char* begin = p_;
    bool integer = true;
    bool exponent = false;
    for (; p_ != end_; ++p_) {
      const char c = *p_;
      if (is_digit(c)) continue;
      if (c == '-' && p_ == begin) continue;
      if (c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') {
        integer = false;
        exponent |= c != '.';
        continue;
      }
      break;
    }
    const std::string_view token(begin, static_cast<std::size_t>(p_ - begin));
    if (integer) {
      const std::string_view digits = token.substr(token.starts_with('-') ? 1 : 0);
      return !digits.empty() && digits.size() <= 18 && (digits.size() == 1 || digits[0] != '0') && token != "-0";
    }
    if (!exponent && std::count(token.begin(), token.end(), '.') == 1) {
      if (auto told = written_as_decimal(token)) return *told;
    }
    const auto d = util::number::parse(token);
    if (!d || !std::isfinite(*d)) return false;
    written_.clear();
    util::json::write_double(written_, *d);
    return written_ == token;
  }

 private:
  const char* p_;
  const char* end_;
  std::string written_;
};

}  // namespace

bool is_written_raw_events(std::string_view text) {
  Written in(text);
  if (!in.take("[")) return false;
  if (in.take("]")) return in.done();
  do {
    if (!in.take(R"({"d":)") || !in.number() || !in.take(R"(,"id":)") || !in.string() || !in.take(R"(,"t":)") ||
        !in.string() || !in.take("}")) {
      return false;
    }
  } while (in.take(","));
  return in.take("]") && in.done();
}

}  // namespace shared::app
