// The conversions between the shells' UTC time texts and the core's instants
// (milliseconds since 1970 as doubles), and raw events into uses.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/app/raw_event.h"
#include "shared/stats/use.h"

namespace shared::app {

// "2024-03-05T21:00:00.000Z": floor(ms) as UTC with exactly three fraction
// digits (NaN as 0, saturating at the 64-bit limits). A date outside the
// years -262143..262142 is written as "1970-01-01T00:00:00.000Z"; years
// outside 0000..9999 carry a sign ("+10000", "-0001").
std::string iso(double ms);

// Reads an RFC 3339 date-time with an offset ("2024-03-05T21:00:00.123456+00:00",
// "2024-03-05T21:00:00Z") and returns its whole milliseconds since 1970 UTC
// (digits below the millisecond dropped, toward the past). Nothing when the
// text is not such a date-time (a date alone, a time without offset).
std::optional<double> parse_ms(std::string_view text);

// One use per raw event whose "t" reads with parse_ms (others are left out):
// [start, start + d * 1000), sorted by start, equal starts in input order.
// Durations are taken as they come, so a use may end at or before its start.
std::vector<stats::Use> to_events(std::span<const RawEvent> events);

// One raw event's fields, seen in texts held elsewhere.
struct RawEventView {
  std::string_view t;
  double d = 0.0;
  std::string_view id;
};
// The same for `count` raw events handed over one by one by `event(i)`.
std::vector<stats::Use> to_events(std::size_t count, const std::function<RawEventView(std::size_t)>& event);

// Sorts uses by start, equal starts kept in their order (a stable sort),
// fast on the order of an events answer: each device's uses latest first.
void sort_by_start(std::vector<stats::Use>& uses);

}  // namespace shared::app
