// The one JSON reader and writer of the code base.
//
// Output is compact. Generic objects (`Object`) keep their keys in ascending
// byte order; records are written field by field through `Writer`, which keeps
// the order of the calls. Floats are written as the shortest text that reads
// back as the same double, a whole value keeping ".0" (60.0) and a non-finite
// value written as null.
//
// The reader is strict: one document, nesting at most 128 deep (the 129th
// open array or object is "recursion limit exceeded"), errors carry the byte-based line and column of the fault
// and read like "expected value at line 1 column 1". Descriptions and
// positions are those serde_json gives for the same input; bytes that are not
// UTF-8 inside a string are "invalid unicode code point".
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace util::json {

class Value;
using Array = std::vector<Value>;
// std::string compares as unsigned bytes, which is the key order we promise.
using Object = std::map<std::string, Value, std::less<>>;

// A parsed or built JSON value. Integers that fit keep their exact value
// (64-bit hashes and counts travel through JSON unchanged); every other number
// is a double.
class Value {
 public:
  using Storage = std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string, Array, Object>;

  Value() : v_(nullptr) {}
  Value(std::nullptr_t) : v_(nullptr) {}
  Value(bool b) : v_(b) {}
  Value(int i) : v_(static_cast<std::int64_t>(i)) {}
  Value(long i) : v_(static_cast<std::int64_t>(i)) {}
  Value(long long i) : v_(static_cast<std::int64_t>(i)) {}
  Value(unsigned u) : v_(static_cast<std::int64_t>(u)) {}
  Value(unsigned long u) { set_unsigned(u); }
  Value(unsigned long long u) { set_unsigned(u); }
  Value(double d) : v_(d) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(Array a) : v_(std::move(a)) {}
  Value(Object o) : v_(std::move(o)) {}

  bool is_null() const { return std::holds_alternative<std::nullptr_t>(v_); }
  bool is_bool() const { return std::holds_alternative<bool>(v_); }
  // Any number, integer or float.
  bool is_number() const { return is_integer() || std::holds_alternative<double>(v_); }
  // A number written without fraction or exponent that fits 64 bits.
  bool is_integer() const { return std::holds_alternative<std::int64_t>(v_) || std::holds_alternative<std::uint64_t>(v_); }
  bool is_double() const { return std::holds_alternative<double>(v_); }
  bool is_string() const { return std::holds_alternative<std::string>(v_); }
  bool is_array() const { return std::holds_alternative<Array>(v_); }
  bool is_object() const { return std::holds_alternative<Object>(v_); }

  // Unchecked accessors: call only after the matching is_*().
  bool as_bool() const { return std::get<bool>(v_); }
  const std::string& as_string() const { return std::get<std::string>(v_); }
  const Array& as_array() const { return std::get<Array>(v_); }
  Array& as_array() { return std::get<Array>(v_); }
  const Object& as_object() const { return std::get<Object>(v_); }
  Object& as_object() { return std::get<Object>(v_); }
  // Any number as a double (integers converted).
  double as_double() const;
  // The integer when the value is an integer that fits int64; otherwise empty.
  std::optional<std::int64_t> as_int64() const;
  std::optional<std::uint64_t> as_uint64() const;

  // Member lookup on an object; null pointer when absent or not an object.
  const Value* find(std::string_view key) const;

  const Storage& storage() const { return v_; }
  friend bool operator==(const Value&, const Value&) = default;

 private:
  void set_unsigned(unsigned long long u) {
    if (u <= static_cast<unsigned long long>(INT64_MAX)) v_ = static_cast<std::int64_t>(u);
    else v_ = static_cast<std::uint64_t>(u);
  }
  Storage v_;
};

// What a parse failure reports. `description` is one of the fixed texts
// ("expected value", "EOF while parsing a string", "trailing characters", …);
// line and column are 1-based, counted in bytes.
struct ParseError {
  std::string description;
  std::size_t line = 0;
  std::size_t column = 0;
  // "<description> at line <line> column <column>"
  std::string message() const;
};

enum class DuplicateKeys {
  kRefuse,    // a key given twice is an error: "duplicate field `<key>`"
  kLastWins,  // the later entry replaces the earlier one
};

struct ParseOptions {
  DuplicateKeys duplicate_keys = DuplicateKeys::kRefuse;
};

// Parses exactly one JSON document (white space around it allowed). On
// failure returns the fault; a repeated key under DuplicateKeys::kRefuse is
// reported after the key, before its value. An integer without fraction or
// exponent that fits int64 or uint64 keeps its exact value, "-0" and larger
// integers become doubles; other numbers are the correctly rounded double,
// one that rounds to infinity being "number out of range".
std::expected<Value, ParseError> parse(std::string_view text, ParseOptions options = {});

// Writes `value` compactly, object keys in ascending byte order.
std::string write(const Value& value);
void write_to(std::string& out, const Value& value);
// Writes `value` for people to read: one element or member per line, two
// spaces of indent per level, `"key": value`, object keys in ascending byte
// order, "[]" and "{}" for empty containers, no line feed at the end.
// Strings are escaped as `write` escapes them ("/" stays as it is).
std::string write_pretty(const Value& value);

// Appends the shortest text that reads back as `d`, a whole value keeping
// ".0" ("60.0", "1e16", "1e-7"); non-finite values become "null".
void write_double(std::string& out, double d);
// Appends `s` as a JSON string, quoted, with only the escapes JSON requires.
void write_string(std::string& out, std::string_view s);

// Streaming writer for records, whose fields keep their declared order.
// Commas are placed automatically.
//   Writer w; w.begin_object().key("t").value(t).key("d").value(d).end_object();
class Writer {
 public:
  Writer& begin_object();
  Writer& end_object();
  Writer& begin_array();
  Writer& end_array();
  Writer& key(std::string_view k);
  Writer& null();
  Writer& value(std::nullptr_t) { return null(); }
  Writer& value(bool b);
  Writer& value(int i) { return value(static_cast<long long>(i)); }
  Writer& value(long i) { return value(static_cast<long long>(i)); }
  Writer& value(long long i);
  Writer& value(unsigned u) { return value(static_cast<long long>(u)); }
  Writer& value(unsigned long u) { return value(static_cast<unsigned long long>(u)); }
  Writer& value(unsigned long long u);
  Writer& value(double d);
  Writer& value(std::string_view s);
  Writer& value(const char* s) { return value(std::string_view(s)); }
  Writer& value(const std::string& s) { return value(std::string_view(s)); }
  Writer& value(const Value& v);
  // Inserts text that is already JSON, unchanged.
  Writer& raw(std::string_view json);
  // Makes room for `bytes` of output up front (a reply of many records).
  Writer& reserve(std::size_t bytes) {
    out_.reserve(bytes);
    return *this;
  }

  const std::string& str() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void before_value();
  std::string out_;
  // One entry per open container: true once it holds an element.
  std::vector<bool> has_element_;
  bool after_key_ = false;
};

}  // namespace util::json
