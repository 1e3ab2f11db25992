// What a tool call takes from the machine rather than from its arguments:
// the current time and the user's time zone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dwbkit::mcp {

// The current time as milliseconds since 1970 (whole milliseconds), 0 when
// the clock reads earlier than 1970.
double now_ms();

// The zone name a tool call gives the core, from the value of `TZ` (none when
// unset) and the target of the "/etc/localtime" link (none when unreadable):
// `TZ` when it is non-empty UTF-8, with one leading ":" dropped (the POSIX
// form ":Europe/Berlin" names a zone of the database); else the part of the
// link target after its first "zoneinfo/" up to the next one (or the end);
// else "UTC". A name the zone database lacks is left for the core, which
// reads it as UTC.
std::string zone_name(std::optional<std::string_view> tz, std::optional<std::string_view> localtime_target);

// zone_name() with this process's `TZ` and "/etc/localtime".
std::string zone_from_environment();

}  // namespace dwbkit::mcp
