// The request handlers that read the history database: "/api/events",
// "/api/status" and "/api/raw". They only read, each under the store lock.
#pragma once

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
