// A JSON value of any shape, as a setup or banner button carries its action:
// the panel never looks inside it and sends it back to the core unchanged.
#pragma once

#include <QString>
#include <QVariant>
#include <map>
#include <variant>
#include <vector>

#include "util/json.h"

namespace panel::model {

class JSONValue {
 public:
  // The cases, in the order the decoder tries them (null first, then bool,
  // number, text, list, object; each takes exactly one JSON kind).
  enum class Kind { String, Number, Bool, Object, Array, Null };
  using Object = std::map<QString, JSONValue>;  // member order does not matter
  using Array = std::vector<JSONValue>;

  JSONValue() : v_(std::monostate{}) {}  // null
  explicit JSONValue(QString s) : v_(std::move(s)) {}
  explicit JSONValue(double d) : v_(d) {}
  explicit JSONValue(bool b) : v_(b) {}
  explicit JSONValue(Object o) : v_(std::move(o)) {}
  explicit JSONValue(Array a) : v_(std::move(a)) {}

  // The value of one parsed JSON value; a whole number becomes the double of
  // equal value. Never fails: every parsed value is one of the six kinds.
  static JSONValue from(const util::json::Value& v);

  Kind kind() const;
  // Unchecked accessors: call only after checking kind().
  const QString& string() const { return std::get<QString>(v_); }
  double number() const { return std::get<double>(v_); }
  bool boolean() const { return std::get<bool>(v_); }
  const Object& object() const { return std::get<Object>(v_); }
  const Array& array() const { return std::get<Array>(v_); }

  // The value as a plain value of the kind PanelCore::dispatch takes: QString,
  // double, bool, QVariantMap, QVariantList, or QVariant(nullptr) for null.
  QVariant any() const;

  // For tests and for screens that compare whole buttons.
  friend bool operator==(const JSONValue&, const JSONValue&) = default;

 private:
  // Alternatives in the order of Kind.
  std::variant<QString, double, bool, Object, Array, std::monostate> v_;
};

}  // namespace panel::model
