#include "shared/stats/aggregate.h"

#include <algorithm>
#include <limits>

#include "catalog/tables.h"
#include "shared/stats/ordered_map.h"

namespace shared::stats {
namespace {

constexpr std::size_t npos = OrderedMap<AppKey, int>::npos;

// The part of a use inside the window, or none when the use misses it.
struct Clipped {
  double s;
  double e;
};
std::optional<Clipped> clip(const Use& use, double window_start, double window_end) {
  if (use.end <= window_start || use.start >= window_end) return std::nullopt;
  return Clipped{std::max(use.start, window_start), std::min(use.end, window_end)};
}

// What one pass has learnt about a key: its tests, and where it stands in
// the result maps, so that later uses of the key need one lookup in all.
struct AggregateKey {
  bool idle = false;
  bool system = false;
  std::size_t apps_at = npos;
  std::size_t system_at = npos;
  std::size_t bucket = npos;  // the bucket of the latest add...
  std::size_t bucket_at = npos;  // ...and the key's position in it
};

// Adds `secs` under the key at the position remembered in `at`, finding
// (and remembering) the position the first time.
void add(AppTotals& totals, std::size_t& at, const AppKey& key, double secs) {
  if (at == npos) {
    at = totals.add_at_key(key, secs);
  } else {
    totals.add_at(at, secs);
  }
}

// The index of the last bound at or before t (0 when none is), as
// upper_bound finds it; `hint` (the previous answer) is tried first, since
// uses sorted by start mostly fall in the bucket of the use before.
std::size_t bucket_of(std::span<const double> bounds, double t, std::size_t& hint) {
  if (hint + 1 < bounds.size() && bounds[hint] <= t && t < bounds[hint + 1]) return hint;
  const std::size_t p = static_cast<std::size_t>(std::upper_bound(bounds.begin(), bounds.end(), t) - bounds.begin());
  hint = p == 0 ? 0 : p - 1;
  return hint;
}

// Adds [s, e) of the key to the buckets whose bounds it crosses.
void add_to_buckets(std::vector<AppTotals>& buckets, std::span<const double> bounds, const AppKey& key,
                    AggregateKey& info, double s, double e, std::size_t& hint) {
  double t = s;
  while (t < e) {
    const std::size_t i = bucket_of(bounds, t, hint);
    const double next = i + 1 < bounds.size() ? bounds[i + 1] : std::numeric_limits<double>::infinity();
    double u = std::min(e, next);
    // A bound that does not lie ahead (unsorted bounds) must not stall the walk.
    if (!(u > t)) u = e;
    if (i < buckets.size()) {
      if (info.bucket != i) {
        info.bucket = i;
        info.bucket_at = npos;
      }
      add(buckets[i], info.bucket_at, key, (u - t) / 1000.0);
    }
    t = u;
  }
}

}  // namespace

namespace {

// The walk of aggregate(); kApps and kBuckets choose which of its results it
// fills, each exactly as the whole walk would (the same adds in the same
// order), so the two can be made apart, on two threads.
template <bool kApps, bool kBuckets>
Aggregate aggregate_walk(std::span<const Use> uses, std::span<const double> bounds, SystemApps system_apps,
                         double window_start, double window_end, const Lookup& lookup) {
  Aggregate out;
  const bool walk_buckets = kBuckets && bounds.size() >= 2;
  if (walk_buckets) out.buckets.resize(bounds.size() - 1);
  const bool include_system = system_apps == SystemApps::kInclude;
  OrderedMap<AppKey, AggregateKey> keys;
  std::size_t hint = 0;

  for (const Use& use : uses) {
    const auto c = clip(use, window_start, window_end);
    if (!c) continue;
    const auto [at, fresh] = keys.find_or_insert(use.key, [] { return AggregateKey{}; });
    AggregateKey& info = keys.at(at).second;
    if (fresh) {
      info.idle = catalog::is_mac_idle(use.key);
      info.system = info.idle || lookup.is_system(use.key);
    }
    const double secs = (c->e - c->s) / 1000.0;
    if (info.system) {
      if constexpr (kApps) add(out.system_time, info.system_at, use.key, secs);
      if (info.idle || !include_system) continue;
    }
    if constexpr (kApps) add(out.apps, info.apps_at, use.key, secs);
    if (walk_buckets && c->e > c->s) add_to_buckets(out.buckets, bounds, use.key, info, c->s, c->e, hint);
  }
  return out;
}

}  // namespace

Aggregate aggregate(std::span<const Use> uses, std::optional<std::span<const double>> bounds,
                    SystemApps system_apps, double window_start, double window_end, const Lookup& lookup) {
  if (!bounds) return aggregate_walk<true, false>(uses, {}, system_apps, window_start, window_end, lookup);
  return aggregate_walk<true, true>(uses, *bounds, system_apps, window_start, window_end, lookup);
}

std::vector<AppTotals> bucket_totals(std::span<const Use> uses, std::span<const double> bounds,
                                     SystemApps system_apps, double window_start, double window_end,
                                     const Lookup& lookup) {
  return aggregate_walk<false, true>(uses, bounds, system_apps, window_start, window_end, lookup).buckets;
}

namespace {

// The walk of hour_of_day over [window_start, window_end); with kTwo it also
// fills `until` with the parts before `cut`, exactly as a second walk over
// [window_start, min(cut, window_end)) would.
template <bool kTwo>
void walk_hours(std::span<const Use> uses, SystemApps system_apps, const Lookup& lookup, double window_start,
                double window_end, double cut, const time::Clock& clock, HourTable& hours, HourTable* until) {
  time::Clock::Cursor cursor(clock);
  const bool include_system = system_apps == SystemApps::kInclude;
  // Per key: whether it is counted, and its position in each hour's map.
  struct HourKey {
    bool counted = false;
    std::array<std::size_t, 24> at;
    std::array<std::size_t, 24> until_at;
  };
  OrderedMap<AppKey, HourKey> keys;

  for (const Use& use : uses) {
    const auto c = clip(use, window_start, window_end);
    if (!c) continue;
    const auto [pos, fresh] = keys.find_or_insert(use.key, [] { return HourKey{}; });
    HourKey& info = keys.at(pos).second;
    if (fresh) {
      info.counted = !(!include_system && lookup.is_system(use.key)) && !catalog::is_mac_idle(use.key);
      info.at.fill(npos);
      info.until_at.fill(npos);
    }
    if (!info.counted || !(c->e > c->s)) continue;
    double t = c->s;
    while (t < c->e) {
      const time::Clock::HourStep step = cursor.hour_step(t);
      double u = std::min(c->e, step.next);
      // Beyond the 64-bit millisecond range the boundary can fall behind t.
      if (!(u > t)) u = c->e;
      const auto h = static_cast<std::size_t>(step.hour);
      add(hours[h], info.at[h], use.key, (u - t) / 1000.0);
      if constexpr (kTwo) {
        if (t < cut) add((*until)[h], info.until_at[h], use.key, (std::min(u, cut) - t) / 1000.0);
      }
      t = u;
    }
  }
}

}  // namespace

HourTable hour_of_day(std::span<const Use> uses, SystemApps system_apps, const Lookup& lookup, double window_start,
                      double window_end, const time::Clock& clock) {
  HourTable hours;
  walk_hours<false>(uses, system_apps, lookup, window_start, window_end, window_end, clock, hours, nullptr);
  return hours;
}

HourTables hour_tables(std::span<const Use> uses, SystemApps system_apps, const Lookup& lookup, double window_start,
                       double cut, double window_end, const time::Clock& clock) {
  HourTables out;
  walk_hours<true>(uses, system_apps, lookup, window_start, window_end, cut, clock, out.whole, &out.until_cut);
  return out;
}

CatTotals by_cat(std::span<const std::pair<AppKey, double>> totals, const Lookup& lookup) {
  CatTotals out;
  for (const auto& [key, secs] : totals) out.add(lookup.cat(key), secs);
  return out;
}

}  // namespace shared::stats
