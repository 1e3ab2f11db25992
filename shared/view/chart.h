// The usage chart of the dashboard: stacked bars of the shown period (hours
// of a day, days of a week or month, days or weeks of a long range), the
// fixed value axis, the average line, the tips and the marks along the bar
// axis; and the compact duration and weekday texts the chart shares with
// the week strip. All pure; none fails.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "shared/app/query.h"
#include "shared/stats/aggregate.h"
#include "shared/view/bar_groups.h"
#include "shared/view/ctx.h"
#include "shared/view/dashboard_types.h"
#include "shared/view/lists.h"

namespace shared::view {

// Whether compact durations may use hours.
enum class CompactUnit { kHours, kMinutes };

// Whole minutes m = floor(seconds / 60 + 0.5) (NaN 0, saturating): "0" for
// m = 0; with hours "2h", "1h 30m", "45m"; with minutes only "90m".
std::string dur_compact(CompactUnit unit, double seconds);

// Under an hour "49m" (rounded minutes); otherwise tenths of an hour,
// rounded: "1.5h", "2h". The same in both languages.
std::string hours_compact(double seconds);

// How the weekday is written under a bar.
enum class WeekdayForm { kLetter, kShort };

// kLetter: one letter, English M T W T F S S, Turkish P S Ç P C C P;
// kShort: Locale::dow. `k` is 0 (Monday) .. 6 (Sunday); other values wrap.
std::string dow_letter(const i18n::Locale& language, WeekdayForm form, int k);

// The weekday form of the model's panel: letters on the iPhone.
WeekdayForm weekday_form(const ViewCtx& ctx);

// Value-axis tick i: 30-minute steps for hour bars, 6-hour steps otherwise;
// label "30m" / "6h" (dur_compact) in English, "30 dk" / "6 sa" in Turkish.
Tick axis_label(const ViewCtx& ctx, BarSpan bars, int i);

// The usage chart of `query`'s period. `bounds` are the bar bounds of `cur`
// (one bucket per hour in the day view, per day otherwise), `keys` the
// series keys; the parts of every bar follow their order.
Chart chart(const ViewCtx& ctx, const app::Query& query, std::span<const double> bounds,
            const stats::Aggregate& cur, std::span<const Key> keys);

}  // namespace shared::view
