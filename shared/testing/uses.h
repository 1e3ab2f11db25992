// Test support: models whose uses are placed on the UTC clock by day and hour.
#pragma once

#include <algorithm>
#include <string_view>

#include "shared/app/model.h"
#include "shared/stats/use.h"
#include "shared/time/clock.h"

namespace shared::test_support {

inline constexpr double kHourMs = 3'600'000;

// `hours` after the UTC midnight of `day`, in ms since 1970.
inline double utc_at(time::Date day, double hours) { return time::Clock().midnight(day) + hours * kHourMs; }

// Adds a use of `key` on `day` from `from_hour` for `hours` (UTC), keeping the
// model's uses sorted by start as the model always holds them.
inline void add_use(app::Model& model, std::string_view key, time::Date day, double from_hour, double hours) {
  model.uses.push_back({stats::AppKey(key), utc_at(day, from_hour), utc_at(day, from_hour + hours)});
  std::ranges::stable_sort(model.uses, {}, &stats::Use::start);
}

}  // namespace shared::test_support
