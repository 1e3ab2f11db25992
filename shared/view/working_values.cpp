#include "shared/view/working_values.h"

#include <algorithm>
#include <cmath>
#include <future>

#include <fmt/format.h>

#include "shared/view/dashboard.h"
#include "shared/view/labels.h"
#include "util/saturating.h"

namespace shared::view {

namespace {
constexpr double kHourMs = 3'600'000;
}  // namespace

double sum_seconds(const stats::AppTotals& totals) {
  double sum = 0;
  for (const auto& [key, secs] : totals) sum += secs;
  return sum;
}

std::vector<double> bar_bounds(const time::Clock& zone, bool day_view, double start_ms, double end_ms,
                               std::span<const time::Date> days) {
  std::vector<double> bounds;
  if (day_view) {
    // A day of a clock change has 23 or 25 hours; the last bar ends at end_ms.
    const std::uint64_t n = util::saturating_u64(std::floor((end_ms - start_ms) / kHourMs + 0.5));
    bounds.reserve(static_cast<std::size_t>(n) + 1);
    for (std::uint64_t i = 0; i < n; ++i) bounds.push_back(start_ms + static_cast<double>(i) * kHourMs);
  } else {
    bounds.reserve(days.size() + 1);
    for (const time::Date& d : days) bounds.push_back(zone.midnight(d));
  }
  bounds.push_back(end_ms);
  return bounds;
}

WorkingValues working_values(const ViewCtx& ctx, const app::Query& query) {
  const app::Model& model = ctx.model();
  const time::Clock& zone = ctx.zone();
  const auto system = model.include_system ? stats::SystemApps::kInclude : stats::SystemApps::kExclude;

  WorkingValues v;
  const app::Query::Days period = query.period();
  v.start = period.first;
  v.end = period.end;
  v.start_ms = zone.midnight(v.start);
  v.end_ms = zone.midnight(v.end);
  const std::int64_t n_days = std::max<std::int64_t>(time::days_between(v.start, v.end), 0);
  v.days.reserve(static_cast<std::size_t>(n_days));
  for (std::int64_t i = 0; i < n_days; ++i) v.days.push_back(time::add_days(v.start, i));
  v.prev_start = query.prev_start(v.start);
  v.prev_start_ms = zone.midnight(v.prev_start);
  v.day_view = query.mode == app::Mode::kDay;
  v.bounds = bar_bounds(zone, v.day_view, v.start_ms, v.end_ms, v.days);

  // A long list's bars are split on a helper thread while this one sums the
  // period's totals: the same maps as one walk, in half the time here.
  // The helper reads the model's uses and maps only, never the context.
  const stats::Lookup lookup = ctx.lookup();
  if (model.uses.size() >= kParallelUses) {
    auto bars = std::async(std::launch::async, [&model, &lookup, bounds = std::span<const double>(v.bounds), system,
                                                start_ms = v.start_ms, end_ms = v.end_ms] {
      return stats::bucket_totals(model.uses, bounds, system, start_ms, end_ms, lookup);
    });
    v.cur = stats::aggregate(model.uses, std::nullopt, system, v.start_ms, v.end_ms, lookup);
    v.cur.buckets = bars.get();
  } else {
    v.cur = stats::aggregate(model.uses, std::span<const double>(v.bounds), system, v.start_ms, v.end_ms, ctx.lookup());
  }
  // The model's uses are sorted by start: none after the first that starts
  // at or after start_ms can reach back into the period before.
  const std::span<const stats::Use> uses = model.uses;
  const auto before =
      std::partition_point(uses.begin(), uses.end(), [&v](const stats::Use& u) { return u.start < v.start_ms; });
  v.prev = stats::aggregate(uses.first(static_cast<std::size_t>(before - uses.begin())), std::nullopt, system,
                            v.prev_start_ms, v.start_ms, ctx.lookup());
  v.total = sum_seconds(v.cur.apps);
  v.prev_total = sum_seconds(v.prev.apps);

  if (v.day_view) {
    v.days_with_data = 1;
  } else {
    v.days_with_data = std::count_if(v.cur.buckets.begin(), v.cur.buckets.end(), [](const stats::AppTotals& bar) { return sum_seconds(bar) > 0; });
  }
  v.average = v.day_view ? v.total : v.total / static_cast<double>(std::max<std::int64_t>(v.days_with_data, 1));
  v.total_text = fmt::format(fmt::runtime(tr(ctx, "Toplam {}", "Total {}")), ctx.language().dur(v.total));
  v.today = ctx.zone().local(model.now_ms).date;
  return v;
}

}  // namespace shared::view
