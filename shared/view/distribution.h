// The time-of-day distribution of the dashboard: a heat map of use per hour
// (or per three hours on the iPhone) for the top apps or categories, a total
// row, and the four parts of the day. Pure; nothing fails.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/app/query.h"
#include "shared/stats/aggregate.h"
#include "shared/stats/use.h"
#include "shared/summary/hour_totals.h"
#include "shared/view/ctx.h"
#include "shared/view/dashboard_types.h"

namespace shared::view {

// What the dashboard hands over besides the model's switches (scope,
// grouping, show-all, include-system, platform, now, language, zone).
struct DistInput {
  // The shown period and device; its range_label is the note of the period
  // scope.
  app::Query shown;
  std::span<const stats::Use> uses;        // the device's event list
  const summary::HourTotals* hour_totals = nullptr;  // the device's all-time hours; null when none
  std::uint32_t days_with_data = 1;        // days of the period with any counted use
  // The period scope's hour table of `uses` over [period start, min(now,
  // period end)), when the caller made it already; null: made here.
  const stats::HourTable* period_hours = nullptr;
};

// The distribution of the model's scope and grouping.
Dist distribution(const ViewCtx& ctx, const DistInput& input);

// One heat-map row: a cell per value shaded against `max`, the values' sum
// as a duration, and the first peak as "HH:00" (`step` hours per cell). The
// cells' tips name `label`; their share and tip rows are filled by the
// distribution itself.
DistRow dist_row(const ViewCtx& ctx, std::string label, std::optional<Icon> icon, std::span<const double> values,
                 double max, int step);

// The shade of a cell: 0 for v <= 0 or max <= 0, else
// (e^(2 min(v / max, 1)) - 1) / (e^2 - 1) x 100 to one decimal.
double cell_shade(double v, double max);

}  // namespace shared::view
