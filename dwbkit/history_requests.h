// The request handlers that read the history database: "/api/events",
// "/api/status" and "/api/raw". They only read, each under the store lock.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "dwbkit/kit_ref.h"
#include "dwbkit/query_string.h"
#include "dwbkit/reply.h"

namespace dwbkit {

// "/api/events?start=…&end=…[&device=ios|mac|all]": the stored uses that
// overlap [start, end), clipped to it, as an array of {"d","id","t"}: iPhone
// devices first, each device's uses latest first. device absent or any other
// value means iPhones. 400 {"error":"missing or bad start/end"} when a bound
// is absent or not RFC 3339; 200 [] without a database; 500
// {"error":"store: …"} when the query fails, or when history.sqlite is there
// but would not open (damaged, not a database).
Reply events(const Query& query, KitRef kit = {});

// The uses `events` reports, before they are written: each stored interval
// that overlaps the window, clipped to it, in the answer's order, with every
// app key kept once. Read once and shared with the hour totals, which count
// the same uses.
struct WindowUses {
  struct Use {
    std::uint32_t key;     // index into `keys`
    std::int64_t from_us;  // start inside the window, a whole millisecond
    std::int64_t to_us;    // end inside the window (before `from_us` for a stored negative length)
    // The length in seconds, as the answer's "d" holds it.
    double seconds() const;
  };
  std::vector<std::string> keys;  // "mac:" + bundle for a Mac's app, the bare bundle for an iPhone's
  std::vector<Use> uses;
};

// The window of an events query, or the reply `events` gives instead of
// one: 400 for a bad bound, 500 {"error":"store: …"} for a failed query or a
// history file that would not open. Without a database: no use.
std::expected<WindowUses, Reply> window_uses(const Query& query, KitRef kit = {});

// "/api/status": {"latest_ios": latest start of an iPhone use, "latest_mac":
// latest end of a Mac use}, each a time text or null (none, no database, or
// a failed query); 500 {"error":"store: …"} when history.sqlite is there but
// would not open.
Reply status(KitRef kit = {});

// "/api/raw?start=…&end=…": the iPhones' focus events in the window as
// [{"bundle","dev","fg","ms"}], "dev" the identifier's first 8 bytes (cut at
// a character boundary). Same 400, 200 [] and 500 replies as `events`.
Reply raw(const Query& query, KitRef kit = {});

}  // namespace dwbkit
