// Conversions between doubles and decimal text, the one place the code base
// does them. Output is locale-independent and the same in every build: the
// native build uses the standard library's <charconv>; the browser build's
// library has no floating-point <charconv>, so it uses the fallback in
// `detail`, which the native tests compare with the standard conversions
// over many values.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace util::number {

// A finite non-zero double as its shortest round-trip digits:
// value = ±0.d1 d2 … dn × 10^point, d1 non-zero, dn non-zero, n ≤ 17.
// Of several shortest digit strings the one nearest the value.
struct Decimal {
  char digits[17] = {};
  int count = 0;
  int point = 0;
  bool negative = false;
};

// The shortest digits that read back as `value`. `value` must be finite and
// not zero.
Decimal shortest(double value);

// Appends the fewest characters of fixed notation (no exponent) that read
// back as `value`, as std::to_chars with chars_format::fixed and no
// precision does: 0.1 is "0.1", 1e21 "1000000000000000000000", 1e23 the
// exact integer "99999999999999991611392", -0.0 "-0"; infinities and NaNs
// "inf", "-inf", "nan", "-nan".
void append_fixed_shortest(std::string& out, double value);
std::string fixed_shortest(double value);

// `value` in fixed notation with exactly `precision` (0 to 40) digits after
// the point, the exact binary value rounded half to even, as printf's "%.*f"
// does. `value` must be finite.
std::string fixed(double value, int precision);

enum class ParseError {
  kInvalid,     // not [-]digits[.digits][(e|E)[+|-]digits], or not the whole text
  kOutOfRange,  // rounds to infinity, or to zero from non-zero digits
};

// The correctly rounded double of the whole of `text`, a decimal number as
// above (no leading "+", no spaces, no "inf" or "nan", no hexadecimal).
std::expected<double, ParseError> parse(std::string_view text);

namespace detail {
// The fallback conversions over the C library's printf and strtod in the "C"
// locale, used where <charconv> has no floating-point support. Same contracts
// as above.
Decimal shortest(double value);
void append_fixed_shortest(std::string& out, double value);
std::string fixed(double value, int precision);
std::expected<double, ParseError> parse(std::string_view text);
}  // namespace detail

}  // namespace util::number
