#include "shared/view/dashboard.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "shared/stats/pickups.h"
#include "shared/view/chart.h"
#include "shared/view/data_check.h"
#include "shared/view/distribution.h"
#include "shared/view/labels.h"
#include "shared/view/lists.h"
#include "shared/view/pickups_section.h"
#include "shared/view/week_strip.h"

namespace shared::view {

namespace {

double rounded_pct(double value, double reference) { return std::floor((value / reference - 1) * 100 + 0.5); }

// The comparison's reference in the view's language; the day view's only
// for the headline (the side figure has none in the day view).
std::string reference(const ViewCtx& ctx, app::Mode mode) {
  switch (mode) {
    case app::Mode::kDay:
      return tr(ctx, "Önceki güne", "the previous day");
    case app::Mode::kWeek:
      return tr(ctx, "Geçen haftaya", "last week");
    case app::Mode::kMonth:
      return tr(ctx, "Geçen aya", "last month");
    case app::Mode::kAll:
      break;
  }
  return {};
}

// The previous period's total per day with usage: the day view compares
// whole days; a week or a month divides by its days with usage.
double prev_average(const ViewCtx& ctx, const WorkingValues& v) {
  if (v.day_view) return v.prev_total;
  const app::Model& model = ctx.model();
  const auto system = model.include_system ? stats::SystemApps::kInclude : stats::SystemApps::kExclude;
  std::vector<double> bounds;
  for (time::Date d = v.prev_start; d < v.start; d = time::add_days(d, 1)) bounds.push_back(ctx.zone().midnight(d));
  bounds.push_back(v.start_ms);
  const stats::Aggregate prev =
      stats::aggregate(model.uses, std::span<const double>(bounds), system, v.prev_start_ms, v.start_ms, ctx.lookup());
  const auto days = std::count_if(prev.buckets.begin(), prev.buckets.end(), [](const stats::AppTotals& day) { return sum_seconds(day) > 0; });
  return v.prev_total / static_cast<double>(std::max<std::ptrdiff_t>(days, 1));
}

// The iPhone's side figure of a week or month: the total so far against the
// same stretch from the start of the period before.
HeroSide running_total_side(const ViewCtx& ctx, const app::Query& shown, const WorkingValues& v) {
  const app::Model& model = ctx.model();
  double q = v.prev_total;
  if (v.end_ms > model.now_ms) {
    const double stretch_end = v.prev_start_ms + (model.now_ms - v.start_ms);
    double m = std::min(stretch_end, v.start_ms);
    if (std::isnan(m)) m = stretch_end;
    const auto system = model.include_system ? stats::SystemApps::kInclude : stats::SystemApps::kExclude;
    q = sum_seconds(stats::aggregate(model.uses, std::nullopt, system, v.prev_start_ms, m, ctx.lookup()).apps);
  }
  HeroSide side{tr(ctx, "Toplam", "Total"), ctx.language().dur(v.total), {}};
  if (q > 0) side.delta = comparison_text(ctx, rounded_pct(v.total, q), reference(ctx, shown.mode));
  return side;
}

}  // namespace

std::string comparison_text(const ViewCtx& ctx, double pct, std::string_view ref) {
  const bool more = pct >= 0;
  const std::string size = number_text(std::abs(pct));
  if (ctx.language().is_english()) {
    return fmt::format("{}% {} than {} {}", size, more ? "more" : "less", ref, more ? "↑" : "↓");
  }
  return fmt::format("{} göre %{} {}", ref, size, more ? "fazla ↑" : "az ↓");
}

Hero hero(const ViewCtx& ctx, const app::Query& shown, const WorkingValues& v) {
  const app::Model& model = ctx.model();
  const i18n::Locale& lang = ctx.language();
  Hero h;
  h.value = lang.dur(v.average);
  if (v.day_view) {
    h.label = lang.is_english() ? lang.day_title(v.start, v.today) : "Toplam";
  } else {
    h.label = tr(ctx, "Günlük ortalama", "Daily Average");
  }
  if (shown.mode == app::Mode::kAll) {
    h.delta = v.total_text;
    h.side = HeroSide{tr(ctx, "Gün sayısı", "Day Count"), std::to_string(v.days_with_data), {}};
    return h;
  }
  if (v.prev_total > 0) {
    h.delta = comparison_text(ctx, rounded_pct(v.average, prev_average(ctx, v)), reference(ctx, shown.mode));
    if (!v.day_view) h.delta += fmt::format("{}{}", kEmSpace, v.total_text);
  } else if (!v.day_view) {
    h.delta = v.total_text;
  }
  if (!v.day_view && model.platform == app::Platform::kIphone) h.side = running_total_side(ctx, shown, v);
  return h;
}

Dashboard dashboard(const ViewCtx& ctx, const app::Query& shown) {
  const app::Model& model = ctx.model();
  const auto system = model.include_system ? stats::SystemApps::kInclude : stats::SystemApps::kExclude;
  const bool period_scope = model.dist_scope == app::Scope::kPeriod;
  const bool with_pickups = shown.device != app::Device::kMac;

  // Four passes over the uses depend on nothing but the uses and the
  // period's window: the working values' aggregates, the hour tables of the
  // table and the distribution, the iPhone's pickups and the data check's
  // count of records. Over a long list
  // (a year of three devices holds some 300,000 uses) the last three run on
  // two helper threads while this one aggregates, which keeps the build within
  // a frame; they read the model's uses and maps only, never the context.
  const auto policy = model.uses.size() >= kParallelUses ? std::launch::async : std::launch::deferred;
  const app::Query::Days days = shown.period();
  const double start_ms = ctx.zone().midnight(days.first);
  const double end_ms = ctx.zone().midnight(days.end);
  const stats::Lookup lookup = ctx.lookup();
  const time::Clock zone = ctx.zone();
  const std::span<const stats::Use> uses = model.uses;
  auto hours_pass = std::async(policy, [=, now = model.now_ms] {
    return period_scope ? stats::hour_tables(uses, system, lookup, start_ms, std::min(now, end_ms), end_ms, zone)
                        : stats::HourTables{stats::hour_of_day(uses, system, lookup, start_ms, end_ms, zone), {}};
  });
  const UseList iphone = with_pickups ? without_mac_keys(ctx, model.uses) : UseList::borrowed({});
  // The pickups take less than the others: this pass counts the data
  // check's records as well.
  auto pickups_pass = std::async(policy, [=, iphone_uses = iphone.uses()] {
    return std::pair(with_pickups ? stats::pickups(iphone_uses, lookup, start_ms, end_ms) : stats::Pickups{},
                     window_records(uses, start_ms, end_ms));
  });

  const WorkingValues v = working_values(ctx, shown);
  Dashboard dash;
  dash.hero = hero(ctx, shown, v);

  const std::vector<CategorySeconds> cats = category_totals(ctx, v.cur.apps);
  const std::vector<Key> keys = series(ctx, cats);
  dash.chart = chart(ctx, shown, v.bounds, v.cur, keys);
  dash.legend = legend(ctx, keys, cats);
  const stats::HourTables hours = hours_pass.get();
  dash.table = table(ctx, keys, hours.whole);
  dash.list = list(ctx, v.cur, v.bounds, v.day_view ? BarSpan::kHours : BarSpan::kDays);
  const auto [pickups, records] = pickups_pass.get();
  if (with_pickups) {
    const std::vector<BarGroup> groups = bar_groups(shown, v.cur.buckets.size());
    dash.pickups = pickups_section(ctx, shown, v, groups, iphone.uses(), pickups);
  }
  if (v.day_view) dash.week_strip = week_strip(ctx, shown, v.start, v.cur, keys);

  const auto totals = model.hour_totals.find(shown.device);
  const DistInput dist_input{
      shown, model.uses, totals == model.hour_totals.end() ? nullptr : &totals->second.totals,
      static_cast<std::uint32_t>(std::clamp<std::int64_t>(v.days_with_data, 1, UINT32_MAX)),
      period_scope ? &hours.until_cut : nullptr};
  dash.dist = distribution(ctx, dist_input);
  dash.check = data_check(ctx, shown, CheckPeriod{v.start_ms, v.end_ms, &v.cur, v.days_with_data, records});
  dash.period = period_key(shown);
  return dash;
}

}  // namespace shared::view
