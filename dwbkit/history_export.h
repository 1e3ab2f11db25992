// The full-history export: every stored use of an app on every device as one
// self-describing JSON document ("dwellbook/1") that other tools can read.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "dwbkit/kit_ref.h"
#include "dwbkit/reply.h"

namespace dwbkit::exporter {

inline constexpr std::string_view kFormat = "dwellbook/1";
inline constexpr std::string_view kNote =
    "Every stored use of an app, in UTC. iPhone time on websites is not included. With more than one iPhone, their "
    "sessions can overlap.";

// Builds the document at `now_us` (microseconds since 1970), written compactly
// with its keys in this order: {"format","exported_at","note","sessions":[
// {"device","device_id","app","name","category","system","start","end",
// "seconds"}, ...]}. Every stored interval with an end after its start, by
// device identifier (byte order) then start; "device" "mac" or "iphone",
// "device_id" "this-mac" for this Mac ("local"); apps named through the
// resolver (waits for it; new apps may be looked up; the bare bundle
// identifier when it has no name) and categorised in English with the
// user's overrides; "seconds" always with a fraction (60.0). The store lock
// is held only while the intervals are read. Fails with "no store" when no
// database is open, with the database's message when the read fails.
//
// The document is written once into a text sized for it up front: a year of
// history is tens of megabytes, and regrowing it would copy all of it.
std::expected<std::string, std::string> history(std::int64_t now_us, KitRef kit = {});

// "/api/export-history": 200 with the document at the current time, or 500
// {"error": the failure}.
Reply export_reply(KitRef kit = {});

}  // namespace dwbkit::exporter
