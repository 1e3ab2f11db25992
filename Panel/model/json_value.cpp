/*
 * Converts parsed JSON into the JSONValue tree and back into plain Qt values. from() recurses
 * through arrays and objects to build the variant, kind() reads which alternative is held, and
 * any() walks the same tree into QVariantMap and QVariantList values for dispatch.
 */
#include "Panel/model/json_value.h"

#include <QVariantList>
#include <QVariantMap>

namespace panel::model {

// The checks run null, bool, number, text, array; whatever is left is taken as an object, so every
// input yields a value.
JSONValue JSONValue::from(const util::json::Value& v) {
  if (v.is_null()) return JSONValue();
  if (v.is_bool()) return JSONValue(v.as_bool());
  if (v.is_number()) return JSONValue(v.as_double());
  if (v.is_string()) return JSONValue(QString::fromStdString(v.as_string()));
  if (v.is_array()) {
    Array items;
    items.reserve(v.as_array().size());
    for (const util::json::Value& item : v.as_array()) items.push_back(from(item));
    return JSONValue(std::move(items));
  }
  Object members;
  for (const auto& [key, value] : v.as_object()) members.emplace(QString::fromStdString(key), from(value));
  return JSONValue(std::move(members));
}

// Correct only while the variant lists its alternatives in the order of Kind; reordering either
// one breaks this cast.
JSONValue::Kind JSONValue::kind() const { return static_cast<Kind>(v_.index()); }

QVariant JSONValue::any() const {
  switch (kind()) {
    case Kind::String:
      return string();
    case Kind::Number:
      return number();
    case Kind::Bool:
      return boolean();
    case Kind::Object: {
      QVariantMap map;
      for (const auto& [key, value] : object()) map.insert(key, value.any());
      return map;
    }
    case Kind::Array: {
      QVariantList list;
      list.reserve(static_cast<qsizetype>(array().size()));
      for (const JSONValue& item : array()) list.push_back(item.any());
      return list;
    }
    case Kind::Null:
      break;
  }
  // Null breaks out of the switch to here, so a null nested in a list or map keeps its place as
  // QVariant(nullptr).
  return QVariant::fromValue(nullptr);
}

}  // namespace panel::model
