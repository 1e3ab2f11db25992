// The figures of the shown period that every section of the dashboard works
// from, computed once per dashboard: the period's days and bounds, the bars
// of its usage chart, the current and the previous period's aggregates and
// the totals and averages made from them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "shared/app/query.h"
#include "shared/stats/aggregate.h"
#include "shared/time/clock.h"
#include "shared/view/ctx.h"

namespace shared::view {

struct WorkingValues {
  time::Date start;  // the period's first day
  time::Date end;    // its end day, exclusive
  double start_ms = 0;  // local midnight of start
  double end_ms = 0;    // local midnight of end
  std::vector<time::Date> days;  // start .. end - 1
  time::Date prev_start;         // first day of the period before
  double prev_start_ms = 0;
  bool day_view = false;
  // Ascending instants cutting [start_ms, end_ms] into the chart's bars:
  // hours for one day, days otherwise; the last is end_ms.
  std::vector<double> bounds;
  stats::Aggregate cur;   // the period, one bucket per bar
  stats::Aggregate prev;  // the period before, no buckets
  double total = 0;       // seconds of cur's apps
  double prev_total = 0;  // seconds of prev's apps
  // 1 in the day view; else the bars of cur with usage.
  std::int64_t days_with_data = 0;
  double average = 0;      // per day with data (the day view: total)
  std::string total_text;  // "Total 3h 5m" / "Toplam 3 sa 5 dk"
  time::Date today;        // local date of the model's now_ms
};

// The bar bounds of a period: in the day view one bound per hour from
// start_ms (as many as the day has hours, rounded) and then end_ms; otherwise
// the midnight of each of `days` and then end_ms.
std::vector<double> bar_bounds(const time::Clock& zone, bool day_view, double start_ms, double end_ms,
                               std::span<const time::Date> days);

// The working values of `query`'s period over the model's uses (sorted by
// start, as the model keeps them), counting system apps as the model's
// `include_system` says.
WorkingValues working_values(const ViewCtx& ctx, const app::Query& query);

// Sum of a totals map's seconds, in its order.
double sum_seconds(const stats::AppTotals& totals);

}  // namespace shared::view
