// The dashboard of the shown period: its working values first, then every
// section in a fixed order (hero, series, chart, legend and table, most-used
// list, pickups, week strip, distribution, data check) and the period key.
// Pure apart from the series categories it writes into the context; never
// fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "shared/app/query.h"
#include "shared/view/ctx.h"
#include "shared/view/dashboard_types.h"
#include "shared/view/period_key.h"
#include "shared/view/working_values.h"

namespace shared::view {

// From this many uses on, the passes over the uses that depend on nothing
// but the uses run on helper threads (each a fraction of a frame).
inline constexpr std::size_t kParallelUses = 100'000;

// The whole dashboard of `shown`. Replaces the context's series categories,
// so build it before any screen that colours categories.
Dashboard dashboard(const ViewCtx& ctx, const app::Query& shown);

// The headline: the average (per day with data; the day's total in the day
// view) and its comparison with the period before; for all data the day
// count beside it, for a week or month on the iPhone the total so far
// compared with the same stretch of the period before.
Hero hero(const ViewCtx& ctx, const app::Query& shown, const WorkingValues& v);

// What a rounded change of `pct` percent against `reference` reads: English
// "12% more than last week ↑" / "5% less than the previous day ↓", Turkish
// "Geçen haftaya göre %12 fazla ↑". 0 counts as more.
std::string comparison_text(const ViewCtx& ctx, double pct, std::string_view reference);

}  // namespace shared::view
