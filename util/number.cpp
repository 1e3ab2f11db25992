#include "util/number.h"

#include <locale.h>

#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace util::number {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// [-]digits[.digits][(e|E)[+|-]digits], or [-].digits[...]: the decimal forms
// both conversions accept alike.
bool well_formed(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  if (i < n && s[i] == '-') ++i;
  std::size_t digits = 0;
  while (i < n && is_digit(s[i])) ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && is_digit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < n && is_digit(s[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return i == n;
}

// Whether the digits before any exponent hold one that is not zero.
bool nonzero_mantissa(std::string_view s) {
  for (char c : s) {
    if (c == 'e' || c == 'E') break;
    if (c >= '1' && c <= '9') return true;
  }
  return false;
}

// Reads "d.ddde±x" (the sign already taken off) into digits without trailing
// zeros and the point of 0.ddd × 10^point.
Decimal from_scientific(const char* p, const char* end, bool negative) {
  Decimal d;
  d.negative = negative;
  for (; p != end && *p != 'e'; ++p) {
    if (*p != '.' && d.count < 17) d.digits[d.count++] = *p;
  }
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
  int exponent = 0;
  bool minus = false;
  if (p != end) ++p;  // 'e'
  if (p != end && (*p == '+' || *p == '-')) minus = *p++ == '-';
  for (; p != end; ++p) exponent = exponent * 10 + (*p - '0');
  d.point = (minus ? -exponent : exponent) + 1;
  return d;
}

// Lays out shortest digits in fixed notation; whole values of 2^53 and more
// come from `exact_integer`, since there every integer text is as short as the
// digits padded with zeros and the exact one is the nearest.
template <class ExactInteger>
void lay_out_fixed(std::string& out, double value, ExactInteger exact_integer) {
  if (value == 0 || !std::isfinite(value)) {
    if (std::signbit(value)) out += '-';
    out += value == 0 ? "0" : std::isinf(value) ? "inf" : "nan";
    return;
  }
  const Decimal d = detail::shortest(value);
  if (d.negative) out += '-';
  if (d.point >= d.count) {
    const double magnitude = std::fabs(value);
    if (magnitude < 9007199254740992.0) {
      char buf[24];
      const auto written = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint64_t>(magnitude));
      out.append(buf, written.ptr);
    } else {
      exact_integer(out, magnitude);
    }
  } else if (d.point > 0) {
    out.append(d.digits, d.point);
    out += '.';
    out.append(d.digits + d.point, d.count - d.point);
  } else {
    out += "0.";
    out.append(-d.point, '0');
    out.append(d.digits, d.count);
  }
}

// The "C" locale for printf and strtod, whatever the program set (a Qt
// program takes the user's, where the decimal point may be a comma).
class ScopedCLocale {
 public:
  ScopedCLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (c != static_cast<locale_t>(0)) old_ = uselocale(c);
  }
  ~ScopedCLocale() {
    if (old_ != static_cast<locale_t>(0)) uselocale(old_);
  }
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;

 private:
  locale_t old_ = static_cast<locale_t>(0);
};

double read_back(const char* text) {
  ScopedCLocale c;
  return std::strtod(text, nullptr);
}

}  // namespace

// ---- The fallback over printf and strtod.

namespace detail {

Decimal shortest(double value) {
  const double magnitude = std::fabs(value);
  const bool negative = std::signbit(value);
  char buf[40];
  // Any decimal of at most 15 digits survives a trip through a normal double
  // (DBL_DIG), so the 15-digit rounding, zeros stripped, is the shortest text
  // whenever one of at most 15 digits exists; 17 digits always read back.
  // Subnormals carry fewer bits, so there every length is tried.
  for (int precision = magnitude < DBL_MIN ? 1 : 15; precision <= 17; ++precision) {
    int n = 0;
    {
      ScopedCLocale c;
      n = std::snprintf(buf, sizeof buf, "%.*e", precision - 1, magnitude);
    }
    if (precision == 17 || read_back(buf) == magnitude) return from_scientific(buf, buf + n, negative);
    if (precision == 16) {
      // Below a power of two the gap to the next lower double is half the gap
      // above, so the nearest 16 digits may miss while the next ones up read
      // back.
      Decimal d = from_scientific(buf, buf + n, negative);
      int frexp_exponent = 0;
      if (std::frexp(magnitude, &frexp_exponent) != 0.5) continue;
      char digits[17];
      std::memset(digits, '0', sizeof digits);
      std::memcpy(digits, d.digits, d.count);
      int k = 15;
      while (k >= 0 && digits[k] == '9') digits[k--] = '0';
      if (k < 0) continue;  // 9999999999999999 → 10^16: then 17 digits serve
      ++digits[k];
      char up[48];
      std::snprintf(up, sizeof up, "%c.%.15se%d", digits[0], digits + 1, d.point - 1);
      if (read_back(up) == magnitude) return from_scientific(up, up + std::strlen(up), negative);
    }
  }
  return {};  // not reached
}

void append_fixed_shortest(std::string& out, double value) {
  lay_out_fixed(out, value, [](std::string& to, double magnitude) {
    char buf[400];
    ScopedCLocale c;
    const int n = std::snprintf(buf, sizeof buf, "%.0f", magnitude);
    to.append(buf, n);
  });
}

std::string fixed(double value, int precision) {
  char buf[400];
  ScopedCLocale c;
  const int n = std::snprintf(buf, sizeof buf, "%.*f", precision, value);
  return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::expected<double, ParseError> parse(std::string_view text) {
  if (!well_formed(text)) return std::unexpected(ParseError::kInvalid);
  char small[64];
  std::string large;
  const char* z = small;
  if (text.size() < sizeof small) {
    std::memcpy(small, text.data(), text.size());
    small[text.size()] = '\0';
  } else {
    large.assign(text);
    z = large.c_str();
  }
  const double d = read_back(z);
  if (std::isinf(d) || (d == 0 && nonzero_mantissa(text))) return std::unexpected(ParseError::kOutOfRange);
  return d;
}

}  // namespace detail

// ---- The public conversions: <charconv> where the library has it.

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L

Decimal shortest(double value) {
  char buf[32];
  const auto written = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  return from_scientific(buf, written.ptr, std::signbit(value));
}

void append_fixed_shortest(std::string& out, double value) {
  // The largest double has 309 integer digits.
  char buf[400];
  const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  out.append(buf, written.ptr);
}

std::string fixed(double value, int precision) {
  char buf[400];
  const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
  return std::string(buf, written.ptr);
}

std::expected<double, ParseError> parse(std::string_view text) {
  if (!well_formed(text)) return std::unexpected(ParseError::kInvalid);
  double d = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
  if (ec == std::errc::result_out_of_range) return std::unexpected(ParseError::kOutOfRange);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::unexpected(ParseError::kInvalid);
  if (std::isinf(d) || (d == 0 && nonzero_mantissa(text))) return std::unexpected(ParseError::kOutOfRange);
  return d;
}

#else

Decimal shortest(double value) { return detail::shortest(value); }
void append_fixed_shortest(std::string& out, double value) { detail::append_fixed_shortest(out, value); }
std::string fixed(double value, int precision) { return detail::fixed(value, precision); }
std::expected<double, ParseError> parse(std::string_view text) { return detail::parse(text); }

#endif

std::string fixed_shortest(double value) {
  std::string out;
  append_fixed_shortest(out, value);
  return out;
}

}  // namespace util::number
