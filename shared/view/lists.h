// The dashboard's series (the stacks of its charts), legend, hour table and
// most-used list. The dashboard calls series, legend, table and list in that
// order; series decides the context's series categories, which every later
// colour of the request reads. All pure apart from that; none fails.
#pragma once

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "catalog/category.h"
#include "shared/stats/aggregate.h"
#include "shared/stats/totals.h"
#include "shared/stats/use.h"
#include "shared/view/ctx.h"
#include "shared/view/dashboard_types.h"

namespace shared::view {

using CategorySeconds = std::pair<catalog::Category, double>;

// Seconds per category of `app_totals`, largest first; equal totals keep the
// order of each category's first app key.
std::vector<CategorySeconds> category_totals(const ViewCtx& ctx, const stats::AppTotals& app_totals);

// Decides the series from the category totals (largest first): stores the
// first three categories that are not "other" as the context's series
// categories, replacing what was there, and returns the keys. With the
// model's `show_groups`: Productive, Distracting, Neutral whatever the usage.
// Otherwise one key per series category, then always a key for "other".
std::vector<Key> series(const ViewCtx& ctx, std::span<const CategorySeconds> category_totals);

// The index of the category's key among the keys `series` returned: its
// class's key with `show_groups`, else its series category's key, else
// (also for "other" itself) the "other" key.
std::size_t series_position(const ViewCtx& ctx, catalog::Category category);

// Seconds per key, in the keys' order: each app's seconds added at the series
// position of its category in force. The result is as long as `keys`.
std::vector<double> series_parts(const ViewCtx& ctx, std::span<const Key> keys,
                                 std::span<const std::pair<stats::AppKey, double>> app_totals);

// One entry per key with usage, in the keys' order: its name, colour and
// duration text. Keys without usage are left out.
std::vector<LegendItem> legend(const ViewCtx& ctx, std::span<const Key> keys,
                               std::span<const CategorySeconds> category_totals);

// The hour table of the window [start_ms, end_ms): "Hour", the keys' names,
// "Total"; 24 rows "00:00–01:00" .. "23:00–00:00" of the days summed, "–" for a
// series without usage in the hour. Counts system apps as the model's
// `include_system` says.
Table table(const ViewCtx& ctx, std::span<const Key> keys, std::span<const stats::Use> uses, double start_ms,
            double end_ms);
// The same from the window's hour table, made by the caller (the dashboard
// shares one walk of the uses with the distribution).
Table table(const ViewCtx& ctx, std::span<const Key> keys, const stats::HourTable& hours);

// What the bars of the current aggregate are: hours of one day, or longer.
enum class BarSpan { kHours, kDays };

// The most-used list (apps or categories, as the model's `list_mode` says).
// With the model's `selected_hour` it holds that hour bar's usage and a filter
// "09:00–10:00" (an index beyond the hour bars, or any index when the bars
// are not hours, gives no rows, the filter written from the index itself);
// otherwise the whole period's. `bounds` are the bar bounds of `cur`. At most
// 10 rows unless the model's `show_all`.
List list(const ViewCtx& ctx, const stats::Aggregate& cur, std::span<const double> bounds, BarSpan bars);

}  // namespace shared::view
