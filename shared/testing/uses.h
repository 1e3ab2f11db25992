// Test support for the view builder's tests: time units, the days they are
// set on, models whose uses are placed on the UTC clock by day and hour, a
// model with one app per category, and the em space of the view's texts.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "catalog/category.h"
#include "shared/app/model.h"
#include "shared/i18n/locale.h"
#include "shared/stats/use.h"
#include "shared/time/clock.h"

namespace shared::test_support {

inline constexpr double kMinMs = 60'000;
inline constexpr double kHourMs = 3'600'000;
// An hour in seconds, the unit of the view's totals.
inline constexpr double kH = 3600;

// Monday 2025-01-06, and its UTC midnight in ms since 1970.
inline constexpr time::Date kMonday{2025, 1, 6};
inline constexpr double kMondayMs = 1736121600000.0;

// The em space the view's texts set figures apart with.
inline const std::string kEm = "\u2003";

// `hours` after the UTC midnight of `day`, in ms since 1970.
inline double utc_at(time::Date day, double hours = 0) { return time::Clock().midnight(day) + hours * kHourMs; }

// Adds a use of `key` on `day` from `from_hour` for `hours` (UTC), keeping the
// model's uses sorted by start as the model always holds them.
inline void add_use(app::Model& model, std::string_view key, time::Date day, double from_hour, double hours) {
  model.uses.push_back({stats::AppKey(key), utc_at(day, from_hour), utc_at(day, from_hour + hours)});
  std::ranges::stable_sort(model.uses, {}, &stats::Use::start);
}

// "app.<category name>": the app category_apps() puts in that category.
inline std::string app_of(catalog::Category category) {
  return "app." + std::string(catalog::category_name(category));
}

// A model in `language` whose overrides put one app in each category.
inline app::Model category_apps(i18n::Locale language = i18n::Locale::English) {
  app::Model model;
  model.locale = language;
  for (catalog::Category c : catalog::kAllCategories) model.overrides.emplace(app_of(c), c);
  return model;
}

// Appends a use of the category's app on `day` from `from_hour` for `hours`
// (UTC); the caller keeps the uses in order of start.
inline void add_category_use(app::Model& model, catalog::Category category, time::Date day, double from_hour,
                             double hours) {
  model.uses.push_back({stats::AppKey(app_of(category)), utc_at(day, from_hour), utc_at(day, from_hour + hours)});
}

}  // namespace shared::test_support
