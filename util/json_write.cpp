// The compact JSON writer.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <variant>

#include "util/json.h"
#include "util/number.h"
#include "util/utf8.h"

namespace util::json {
namespace {

// For each byte: 0 = written as is, otherwise the letter of its short escape,
// or 'u' for the \u00XX form.
constexpr auto kEscape = [] {
  std::array<char, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = 'u';
  table['\b'] = 'b';
  table['\f'] = 'f';
  table['\n'] = 'n';
  table['\r'] = 'r';
  table['\t'] = 't';
  table['"'] = '"';
  table['\\'] = '\\';
  return table;
}();

// The 24-byte buffer holds any 64-bit integer: both the lowest int64 and the highest uint64 take
// 20 characters.
void append_integer(std::string& out, auto value) {
  char buf[24];
  auto result = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, result.ptr);
}

void append_exponent(std::string& out, int exponent) {
  out += 'e';
  append_integer(out, exponent);
}

// Writes compact JSON with no whitespace, recursing into arrays and objects. Object members come
// out in the Object's own iteration order.
void write_value(std::string& out, const Value& value) {
  std::visit(
      [&out](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>) {
          out += "null";
        } else if constexpr (std::is_same_v<T, bool>) {
          out += v ? "true" : "false";
        } else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::uint64_t>) {
          append_integer(out, v);
        } else if constexpr (std::is_same_v<T, double>) {
          write_double(out, v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          write_string(out, v);
        } else if constexpr (std::is_same_v<T, Array>) {
          out += '[';
          bool first = true;
          for (const Value& element : v) {
            if (!first) out += ',';
            first = false;
            write_value(out, element);
          }
          out += ']';
        } else {
          static_assert(std::is_same_v<T, Object>);
          out += '{';
          bool first = true;
          for (const auto& [key, member] : v) {
            if (!first) out += ',';
            first = false;
            write_string(out, key);
            out += ':';
            write_value(out, member);
          }
          out += '}';
        }
      },
      value.storage());
}

}  // namespace

// JSON has no NaN or infinity, so those are written as null. Zero keeps its sign and a ".0", so it
// reads back as a float.
void write_double(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  if (d == 0) {
    out += std::signbit(d) ? "-0.0" : "0.0";
    return;
  }
  // The shortest digits that read back as `d`: d = ±0.digits x 10^kk.
  const util::number::Decimal shortest = util::number::shortest(d);
  if (shortest.negative) out += '-';
  const char* digits = shortest.digits;
  const int n = shortest.count;
  // Laid out as the ryu crate (and so serde_json) lays out an f64.
  const int kk = shortest.point;
  // An integral value: its digits are padded with zeros and given ".0". For example, 100 gives
  // digits "1", n=1, kk=3, which is written as "100.0". The limit of 16 makes 1e15 (kk=16)
  // "1000000000000000.0", while 1e16 (kk=17) takes the exponent form.
  if (n <= kk && kk <= 16) {
    out.append(digits, n);
    out.append(kk - n, '0');
    out += ".0";
  } else if (0 < kk && kk <= 16) {
    out.append(digits, kk);
    out += '.';
    out.append(digits + kk, n - kk);
  } else if (-5 < kk && kk <= 0) {
    out += "0.";
    out.append(-kk, '0');
    out.append(digits, n);
  } else {
    out += digits[0];
    if (n > 1) {
      out += '.';
      out.append(digits + 1, n - 1);
    }
    // The first digit moves in front of the point, so the exponent is one less than kk. For
    // example, 0.15×10^21 is written as "1.5e20".
    append_exponent(out, kk - 1);
  }
}

namespace {

// s must already be valid UTF-8; write_string sees to that. The scan finds the first byte needing
// an escape, so plain strings skip the slow loop entirely.
void write_valid_string(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t first = 0;
  while (first < s.size() && kEscape[static_cast<unsigned char>(s[first])] == 0) ++first;
  if (first == s.size()) {
    // Nothing to escape (the usual case): one copy, quotes included.
#if defined(__cpp_lib_string_resize_and_overwrite)
    // The operation ignores the size it is handed: g++ 12's library passes
    // the grown capacity there, not the size asked for.
    const std::size_t old = out.size();
    const std::size_t total = old + s.size() + 2;
    // The buffer already holds the old contents in its first `old` bytes. The lambda fills only
    // the quoted tail and returns total as the new size.
    out.resize_and_overwrite(total, [&s, old, total](char* buf, std::size_t) {
      buf[old] = '"';
      std::memcpy(buf + old + 1, s.data(), s.size());
      buf[total - 1] = '"';
      return total;
    });
#else
    out += '"';  // the browser build's library lacks resize_and_overwrite
    out.append(s);
    out += '"';
#endif
    return;
  }
  out += '"';
  std::size_t run = 0;
  for (std::size_t i = first; i < s.size(); ++i) {
    const char escape = kEscape[static_cast<unsigned char>(s[i])];
    if (escape == 0) continue;
    out.append(s.data() + run, i - run);
    run = i + 1;
    if (escape == 'u') {
      const auto c = static_cast<unsigned char>(s[i]);
      const char text[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
      out.append(text, 6);
    } else {
      const char text[2] = {'\\', escape};
      out.append(text, 2);
    }
  }
  out.append(s.data() + run, s.size() - run);
  out += '"';
}

}  // namespace

void write_string(std::string& out, std::string_view s) {
  // JSON text is UTF-8. Bytes that are not (a damaged database row, a file
  // name) are written with U+FFFD in place of each bad sequence, so that what
  // we write always reads back.
  if (!util::is_valid_utf8(s)) {
    write_valid_string(out, util::utf8_lossy(s));
    return;
  }
  write_valid_string(out, s);
}

// Appends to `out`, keeping whatever it already holds; write below starts from an empty string.
void write_to(std::string& out, const Value& value) { write_value(out, value); }

std::string write(const Value& value) {
  std::string out;
  write_value(out, value);
  return out;
}

namespace {

// Each level indents two spaces, and keys are followed by ": ". For example, {"a":[1]} is written
// as "{\n  \"a\": [\n    1\n  ]\n}".
void write_pretty_value(std::string& out, const Value& value, std::size_t depth) {
  const auto line = [&out](std::size_t level) {
    out += '\n';
    out.append(2 * level, ' ');
  };
  if (value.is_array() && !value.as_array().empty()) {
    out += '[';
    bool first = true;
    for (const Value& element : value.as_array()) {
      if (!first) out += ',';
      first = false;
      line(depth + 1);
      write_pretty_value(out, element, depth + 1);
    }
    line(depth);
    out += ']';
  } else if (value.is_object() && !value.as_object().empty()) {
    out += '{';
    bool first = true;
    for (const auto& [key, member] : value.as_object()) {
      if (!first) out += ',';
      first = false;
      line(depth + 1);
      write_string(out, key);
      out += ": ";
      write_pretty_value(out, member, depth + 1);
    }
    line(depth);
    out += '}';
  } else {
    write_value(out, value);  // scalars, "[]" and "{}"
  }
}

}  // namespace

std::string write_pretty(const Value& value) {
  std::string out;
  write_pretty_value(out, value, 0);
  return out;
}

// Writer

void Writer::before_value() {
  // A value that follows its key gets no comma. has_element_ holds one flag per open container.
  // With none open, no comma is written, so top-level values are simply concatenated.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (has_element_.empty()) return;
  // The first element only sets the flag, and each later sibling is preceded by a comma.
  if (has_element_.back()) out_ += ',';
  has_element_.back() = true;
}

Writer& Writer::begin_object() {
  before_value();
  out_ += '{';
  has_element_.push_back(false);
  return *this;
}

Writer& Writer::end_object() {
  out_ += '}';
  // With no container open, only the bracket is written and the stack is left as is.
  if (!has_element_.empty()) has_element_.pop_back();
  return *this;
}

Writer& Writer::begin_array() {
  before_value();
  out_ += '[';
  has_element_.push_back(false);
  return *this;
}

Writer& Writer::end_array() {
  out_ += ']';
  if (!has_element_.empty()) has_element_.pop_back();
  return *this;
}

Writer& Writer::key(std::string_view k) {
  // The key counts as the element for comma placement. After it, after_key_ keeps before_value
  // from adding a comma ahead of the key's value.
  before_value();
  write_string(out_, k);
  out_ += ':';
  after_key_ = true;
  return *this;
}

Writer& Writer::null() {
  before_value();
  out_ += "null";
  return *this;
}

Writer& Writer::value(bool b) {
  before_value();
  out_ += b ? "true" : "false";
  return *this;
}

Writer& Writer::value(long long i) {
  before_value();
  append_integer(out_, i);
  return *this;
}

Writer& Writer::value(unsigned long long u) {
  before_value();
  append_integer(out_, u);
  return *this;
}

Writer& Writer::value(double d) {
  before_value();
  write_double(out_, d);
  return *this;
}

Writer& Writer::value(std::string_view s) {
  before_value();
  write_string(out_, s);
  return *this;
}

Writer& Writer::value(const Value& v) {
  before_value();
  write_value(out_, v);
  return *this;
}

// The text is appended unchanged, with no check that it is JSON. It still counts as one value for
// comma placement.
Writer& Writer::raw(std::string_view json) {
  before_value();
  out_.append(json);
  return *this;
}

}  // namespace util::json
