// Seconds per app over a window, per bucket and per local hour of the day.
// Pure functions: nothing is cached between calls.
//
// Every function clips a use to the window [window_start, window_end): a use
// that ends at or before the start, or starts at or after the end, is
// skipped; otherwise it counts (min(end, window_end) - max(start,
// window_start)) / 1000 seconds.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "shared/stats/lookup.h"
#include "shared/stats/totals.h"
#include "shared/stats/use.h"
#include "shared/time/clock.h"

namespace shared::stats {

// Whether system apps and system screens are counted.
enum class SystemApps { kExclude, kInclude };

struct Aggregate {
  // app key -> counted seconds in the window.
  AppTotals apps;
  // One totals map per bucket (none without bounds), counted seconds only.
  std::vector<AppTotals> buckets;
  // app key -> seconds in the window of every use of an idle Mac screen or a
  // system app, whether or not system apps are counted.
  AppTotals system_time;
};

// Per-app totals of `uses` clipped to the window. With `bounds` (ascending
// instants, n bounds making n - 1 buckets [bound i, bound i + 1)) each counted
// span is also split over the buckets; a span past the last bound is in no
// bucket. Idle Mac screens never reach `apps` or `buckets`; system apps reach
// them only with SystemApps::kInclude.
Aggregate aggregate(std::span<const Use> uses, std::optional<std::span<const double>> bounds,
                    SystemApps system_apps, double window_start, double window_end, const Lookup& lookup);

// The `buckets` of aggregate() with the same arguments alone, equal to them
// map for map: with aggregate() of no bounds (the `apps` and `system_time`
// alone) on another thread, a long list is aggregated in two halves at once.
std::vector<AppTotals> bucket_totals(std::span<const Use> uses, std::span<const double> bounds,
                                     SystemApps system_apps, double window_start, double window_end,
                                     const Lookup& lookup);

// 24 totals maps, index = local hour of the day in `clock`'s zone: every
// counted span split at local hour boundaries, all days of the window summed
// into the same 24 hours. Idle Mac screens are never counted.
using HourTable = std::array<AppTotals, 24>;
HourTable hour_of_day(std::span<const Use> uses, SystemApps system_apps, const Lookup& lookup,
                      double window_start, double window_end, const time::Clock& clock);

// hour_of_day of [window_start, window_end) and of [window_start, min(cut,
// window_end)) in one walk: each equal to what hour_of_day gives for its
// window, maps in the same order.
struct HourTables {
  HourTable whole;
  HourTable until_cut;
};
HourTables hour_tables(std::span<const Use> uses, SystemApps system_apps, const Lookup& lookup, double window_start,
                       double cut, double window_end, const time::Clock& clock);

// Category -> seconds: each (app key, seconds) added under lookup.cat(key).
CatTotals by_cat(std::span<const std::pair<AppKey, double>> totals, const Lookup& lookup);
inline CatTotals by_cat(const AppTotals& totals, const Lookup& lookup) {
  return by_cat(std::span<const std::pair<AppKey, double>>(totals.entries()), lookup);
}

}  // namespace shared::stats
