// The JSON texts the panel exchanges with the core: events written from the
// plain values the screens hand over, and the core's CoreReply read back.
#pragma once

#include <QVariant>
#include <optional>
#include <string>
#include <string_view>

#include "util/json.h"

namespace panel {

// An event as compact JSON: a text becomes a JSON string ("\"Refresh\""), a
// map an object ({"SetMode":"week"}). Values may be texts, numbers, bools,
// maps, lists and null (QVariant::fromValue(nullptr)). A number with a whole
// value is written as an integer, since the core refuses {"BarClicked":2.0};
// other numbers in their shortest form. None when the value holds something
// JSON cannot carry (another type, an invalid QVariant, NaN or infinity).
std::optional<std::string> writeEvent(const QVariant& event);

// Reads a reply of the core (a CoreReply): none for no reply or a text that is
// not a JSON object or array; an array as it is; {"ok": v} as v; a lone
// {"err": text} or {"error": text} is logged as "core: <text>" and gives none;
// any other object is itself the result.
std::optional<util::json::Value> decodeReply(const std::optional<std::string>& reply);

}  // namespace panel
