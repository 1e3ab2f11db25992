/*
 * Supplies the scalar readers and the fault messages used by decode.h's record reader. Each read
 * checks the JSON kind and stores the value on success. Otherwise it calls wrongKind, which builds
 * the message through fail from the Reader's current path, and the false it returns stops the
 * whole decode.
 */
#include "Panel/model/decode.h"

#include <cmath>

namespace panel::model::decode_detail {

namespace {

// How a found value shows up in a fault: "null", "a bool", "the number 3.5",
// "a text", "a list", "an object".
std::string describe(const util::json::Value& v) {
  if (v.is_null()) return "null";
  if (v.is_bool()) return "a bool";
  if (v.is_number()) {
    std::string text = "the number ";
    // Integers print exactly: int64 is tried first, then uint64 for larger ones, and only other
    // numbers are written as a double.
    if (auto i = v.as_int64()) text += std::to_string(*i);
    else if (auto u = v.as_uint64()) text += std::to_string(*u);
    else util::json::write_double(text, v.as_double());
    return text;
  }
  if (v.is_string()) return "a text";
  if (v.is_array()) return "a list";
  return "an object";
}

}  // namespace

bool Reader::fail(std::string_view what) {
  std::string path;
  // Keys are joined with dots and indices go in brackets, so keys dash and list, index 3 and key
  // icon give dash.list[3].icon.
  for (const auto& segment : path_) {
    if (const auto* key = std::get_if<std::string_view>(&segment)) {
      if (!path.empty()) path += '.';
      path += *key;
    } else {
      path += '[' + std::to_string(std::get<std::size_t>(segment)) + ']';
    }
  }
  // A fault on the top value itself, such as a list where an object is needed, reads "(root):
  // expected an object, found a list".
  if (path.empty()) path = "(root)";
  error_.message = QString::fromStdString(path + ": " + std::string(what));
  return false;
}

bool Reader::wrongKind(std::string_view expected, const util::json::Value& found) {
  return fail("expected " + std::string(expected) + ", found " + describe(found));
}

bool read(const util::json::Value& v, QString& out, Reader& r) {
  if (!v.is_string()) return r.wrongKind("a text", v);
  const std::string& s = v.as_string();
  // The explicit size keeps any embedded NUL bytes.
  out = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
  return true;
}

bool read(const util::json::Value& v, double& out, Reader& r) {
  if (!v.is_number()) return r.wrongKind("a number", v);
  out = v.as_double();
  return true;
}

bool read(const util::json::Value& v, qint64& out, Reader& r) {
  if (auto i = v.as_int64()) {
    out = *i;
    return true;
  }
  if (v.is_double()) {
    // A whole value written with a fraction or an exponent (3.0, 1e2) counts;
    // 2^63 itself is already out of range.
    const double d = v.as_double();
    // NaN fails the equality test and the infinities fail the range test; 1e2 gives 100, while 2.5
    // fails.
    if (d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
      out = static_cast<qint64>(d);
      return true;
    }
  }
  return r.wrongKind("a whole number within 64 bits", v);
}

bool read(const util::json::Value& v, bool& out, Reader& r) {
  if (!v.is_bool()) return r.wrongKind("a bool", v);
  out = v.as_bool();
  return true;
}

bool read(const util::json::Value& v, JSONValue& out, Reader&) {
  // Any value, null included, is accepted, so this read never fails.
  out = JSONValue::from(v);
  return true;
}

}  // namespace panel::model::decode_detail
