/*
 * Writes a QVariant tree into compact JSON by recursing through maps, hashes and lists, and reads
 * core replies back. Writing stops at the first value JSON cannot carry, and the partial output is
 * dropped. decodeReply unwraps a lone "ok" and turns a lone error string into a log line and none.
 */
#include "Panel/core/event_json.h"

#include <QMetaType>
#include <QStringList>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>
#include <cmath>

#include "Panel/core/panel_log.h"

namespace panel {

namespace {

// Declared ahead because writeMap and writeValue call each other.
bool writeValue(util::json::Writer& w, const QVariant& v);

bool writeNumber(util::json::Writer& w, double d) {
  if (!std::isfinite(d)) return false;
  // Exactly representable whole values go out as integers.
  if (d == std::trunc(d) && std::fabs(d) <= 9007199254740992.0) {
    w.value(static_cast<long long>(d));
  } else {
    w.value(d);
  }
  return true;
}

template <class Map>
bool writeMap(util::json::Writer& w, const Map& map) {
  w.begin_object();
  for (auto it = map.begin(); it != map.end(); ++it) {
    // QVariantMap iterates sorted by key; QVariantHash in hash order.
    w.key(it.key().toStdString());
    if (!writeValue(w, it.value())) return false;
  }
  w.end_object();
  return true;
}

bool writeValue(util::json::Writer& w, const QVariant& v) {
  // An invalid QVariant has no listed type and lands in default.
  switch (v.typeId()) {
    case QMetaType::Nullptr:
      w.null();
      return true;
    case QMetaType::Bool:
      w.value(v.toBool());
      return true;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
      w.value(static_cast<long long>(v.toLongLong()));
      return true;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
      // Kept apart so values above the signed range are not wrapped.
      w.value(static_cast<unsigned long long>(v.toULongLong()));
      return true;
    case QMetaType::Double:
    case QMetaType::Float:
      return writeNumber(w, v.toDouble());
    case QMetaType::QString:
      w.value(v.toString().toStdString());
      return true;
    case QMetaType::QVariantMap:
      return writeMap(w, v.toMap());
    case QMetaType::QVariantHash:
      return writeMap(w, v.toHash());
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
      w.begin_array();
      for (const QVariant& item : v.toList()) {
        if (!writeValue(w, item)) return false;
      }
      w.end_array();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

std::optional<std::string> writeEvent(const QVariant& event) {
  util::json::Writer w;
  if (!writeValue(w, event)) return std::nullopt;
  return w.take();
}

std::optional<util::json::Value> decodeReply(const std::optional<std::string>& reply) {
  if (!reply) return std::nullopt;
  auto parsed = util::json::parse(*reply);
  if (!parsed) return std::nullopt;
  if (parsed->is_array()) return std::move(*parsed);
  if (!parsed->is_object()) return std::nullopt;
  util::json::Object& object = parsed->as_object();
  // Only single-key objects are unwrapped, and {"error":7} is returned whole.
  if (object.size() == 1) {
    auto& [key, value] = *object.begin();
    if ((key == "err" || key == "error") && value.is_string()) {
      qCCritical(panelLog, "core: %s", value.as_string().c_str());
      return std::nullopt;
    }
    if (key == "ok") return std::move(value);
  }
  return std::move(*parsed);
}

}  // namespace panel
