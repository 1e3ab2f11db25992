/*
 * Builds the time-of-day heat map. First, app_hours gets seconds per hour of day by app key. In
 * the period scope they come from the shown period's uses, or from a table the caller made; in the
 * all-data scope they come from the all-time hour totals, with Mac and iPhone keys merged, idle
 * screens dropped and system apps dropped unless included. distribution optionally regroups the
 * hours by category and hands them to build. build groups hours into cells of one or three hours,
 * divides by the day count and ranks keys. It then makes shaded rows, a total row whose tips list
 * the top keys, four day-part slices and a note. cell_shade and make_row are shared with the
 * exported dist_row.
 */
#include "shared/view/distribution.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "catalog/tables.h"
#include "shared/categories/categories.h"
#include "shared/stats/aggregate.h"
#include "shared/stats/totals.h"
#include "shared/view/labels.h"
#include "shared/view/range_label.h"
#include "util/saturating.h"

namespace shared::view {

namespace {
using catalog::Category;
using stats::AppKey;
using stats::Totals;

// Separator inside cell titles, slice titles and notes.
constexpr std::string_view kEmSpace = "\u2003";
// Shown when a slice has no top key, or when the all-data scope has no first record.
constexpr std::string_view kPlaceholder = "\u2014";
// At most this many rows unless dist_all is set. Only these rows set the shade maximum, whether or
// not more rows are shown.
constexpr std::size_t kTopRows = 12;
// At most this many keys are named in each total cell's tip.
constexpr std::size_t kTipRows = 4;
constexpr double kShadeDenominator = 6.38905609893065;  // e^2 - 1

// A part of the day over the half-open hour range [start, end), with its Turkish and English
// names.
struct DayPart {
  int start;
  int end;
  std::string_view turkish;
  std::string_view english;
};
// The four parts cover hours 0 to 24 with no gap or overlap, so every hour counts in exactly one
// slice.
constexpr std::array<DayPart, 4> kParts = {{
    {0, 6, "Gece", "Night"},
    {6, 12, "Sabah", "Morning"},
    {12, 18, "Öğleden sonra", "Afternoon"},
    {18, 24, "Akşam", "Evening"},
}};

// One Totals per hour of the day, indexed 0 to 23.
template <class K>
using Hours = std::array<Totals<K>, 24>;

// Overloads by key type, so the build template names and draws app rows and category rows with the
// same code.
std::string key_name(const ViewCtx& ctx, const AppKey& key) { return app_name(ctx, key); }
std::string key_name(const ViewCtx& ctx, Category category) { return std::string(ctx.language().category(category)); }
Icon key_icon(const ViewCtx& ctx, const AppKey& key) { return app_icon(ctx, key); }
Icon key_icon(const ViewCtx& ctx, Category category) { return category_icon(ctx, category); }

// floor(x + 0.5) as a whole number; NaN gives 0.
std::int64_t rounded(double x) { return util::saturating_i64(std::floor(x + 0.5)); }

// Hours per cell: 24 one-hour cells on the Mac, otherwise 8 three-hour cells. Both steps divide
// 24, so build's bucket index h / step stays below n.
int step_of(const ViewCtx& ctx) { return ctx.model().platform == app::Platform::kMac ? 1 : 3; }

// The 24 hour maps by app key of the model's scope.
stats::HourTable app_hours(const ViewCtx& ctx, const DistInput& in) {
  const app::Model& model = ctx.model();
  const auto system = model.include_system ? stats::SystemApps::kInclude : stats::SystemApps::kExclude;
  // Period scope: the span runs from the midnight of the period's first day to its end, cut at
  // now. So a 9:00–10:00 use with now at 9:30 counts 30 minutes.
  if (model.dist_scope == app::Scope::kPeriod) {
    if (in.period_hours != nullptr) return *in.period_hours;
    const app::Query::Days period = in.shown.period();
    const double start = ctx.zone().midnight(period.first);
    const double end = std::min(model.now_ms, ctx.zone().midnight(period.end));
    return stats::hour_of_day(in.uses, system, ctx.lookup(), start, end, ctx.zone());
  }
  // All-data scope without hour totals: 24 empty hours, which leads to no rows and the "No data"
  // message.
  stats::HourTable table;
  if (in.hour_totals == nullptr) return table;
  std::optional<categories::MergePartners> partners;
  // Only when both devices are shown are partners seeded from the meta and from every key of every
  // hour. This lets a Mac key and an iPhone key of one app be counted under one key.
  if (in.shown.device == app::Device::kAll) {
    partners.emplace(model.meta);
    for (const auto& hour : in.hour_totals->hours)
      for (const auto& entry : hour) partners->add(entry.first);
  }
  for (std::size_t h = 0; h < 24; ++h) {
    for (const auto& [key, secs] : in.hour_totals->hours[h]) {
      std::string_view counted = key;
      if (partners) {
        if (auto partner = partners->partner(key)) counted = *partner;
      }
      // Both filters test the merged key, so a partner that is idle or a system app is dropped
      // together with the key that maps to it.
      if (catalog::is_mac_idle(counted)) continue;
      if (!model.include_system && ctx.lookup().is_system(counted)) continue;
      if (counted == key.view()) {
        table[h].add(key, secs);  // keeps the shared key text
      } else {
        table[h].add(counted, secs);
      }
    }
  }
  return table;
}

// Regroups each hour on its own, so the category rows keep the same hourly spread as the app rows.
Hours<Category> by_category(const ViewCtx& ctx, const stats::HourTable& hours) {
  Hours<Category> out;
  for (std::size_t h = 0; h < 24; ++h) out[h] = stats::by_cat(hours[h], ctx.lookup());
  return out;
}

// The cell's share of its bucket's total across all keys, rounded half up. For example 12m of 48m
// gives 25. Nothing is appended when the total is exactly 0. The wording is per hour for one-hour
// cells and per group of hours otherwise.
std::string share_text(const ViewCtx& ctx, double v, double bucket_total, int step) {
  if (!(bucket_total != 0)) return {};
  const std::int64_t share = rounded(v / bucket_total * 100);
  if (step == 1) return ctx.language().is_english() ? fmt::format(" · {}% of the hour", share)
                                                    : fmt::format(" · saatin %{}'i", share);
  return ctx.language().is_english() ? fmt::format("{}{}% of these hours", kEmSpace, share)
                                     : fmt::format("{}bu saatlerin %{}'i", kEmSpace, share);
}

// One pass sums the values and keeps the first peak. The strict > keeps the earliest of equal
// maxima, and an all-zero row peaks at index 0, "00:00". A share is added only for indexes that
// have a bucket total; the total row and dist_row pass none.
DistRow make_row(const ViewCtx& ctx, std::string label, std::optional<Icon> icon, std::span<const double> values,
                 double max, int step, std::span<const double> bucket_totals) {
  DistRow row;
  row.cells.reserve(values.size());
  double sum = 0;
  std::size_t peak = 0;
  for (std::size_t b = 0; b < values.size(); ++b) {
    const double v = values[b];
    sum += v;
    if (v > values[peak]) peak = b;
    const auto from = static_cast<std::uint64_t>(b) * step;
    Cell cell;
    cell.shade = cell_shade(v, max);
    // The end hour wraps at 24. For example b = 7 with step 3 gives "21:00–00:00".
    cell.tip.title = fmt::format("{}{}{:02}:00–{:02}:00", label, kEmSpace, from, (from + step) % 24);
    cell.tip.line = ctx.language().dur(v);
    if (b < bucket_totals.size()) cell.tip.line += share_text(ctx, v, bucket_totals[b], step);
    row.cells.push_back(std::move(cell));
  }
  row.sum = ctx.language().dur(sum);
  row.peak = fmt::format("{:02}:00", static_cast<std::uint64_t>(peak) * step);
  row.label = std::move(label);
  row.icon = std::move(icon);
  return row;
}

template <class K>
Dist build(const ViewCtx& ctx, const DistInput& in, const Hours<K>& hours, double days) {
  const app::Model& model = ctx.model();
  const int step = step_of(ctx);
  const std::size_t n = static_cast<std::size_t>(24 / step);

  // With step 3, hours 18, 19 and 20 all add to bucket 6.
  std::vector<Totals<K>> buckets(n);
  Totals<K> all;
  for (std::size_t h = 0; h < 24; ++h) {
    for (const auto& [key, secs] : hours[h]) {
      buckets[h / step].add(key, secs);
      all.add(key, secs);
    }
  }
  // Each bucket's seconds over all keys divided by days. These per-day totals are the share
  // denominators and the total row's values.
  std::vector<double> bucket_totals(n, 0.0);  // per day
  for (std::size_t b = 0; b < n; ++b) {
    double total = 0;
    for (const auto& entry : buckets[b]) total += entry.second;
    bucket_totals[b] = total / days;
  }

  Dist dist;
  // Keys ranked by their seconds summed over the whole day; the rows follow this order.
  const auto order = stats::sorted_desc(all);
  std::size_t kept = order.size();
  // Above twelve keys the switch appears. With dist_all set every row stays and "Show less" is
  // offered; otherwise the list is cut to twelve and "Show all (n)" is offered. Twelve or fewer
  // keys get no switch.
  if (order.size() > kTopRows) {
    if (model.dist_all) {
      dist.more = tr(ctx, "Daha az göster", "Show less");
    } else {
      kept = kTopRows;
      dist.more = ctx.language().is_english() ? fmt::format("Show all ({})", order.size())
                                              : fmt::format("Tümünü göster ({})", order.size());
    }
  }
  std::vector<std::vector<double>> values(kept, std::vector<double>(n, 0.0));
  double rows_max = 0;
  for (std::size_t r = 0; r < kept; ++r) {
    for (std::size_t b = 0; b < n; ++b) {
      values[r][b] = buckets[b].get(order[r].first) / days;
      // Only rows 0 to 11 raise the maximum. Values of later rows above it are clamped to 100 by
      // cell_shade.
      if (r < kTopRows) rows_max = std::max(rows_max, values[r][b]);
    }
  }
  dist.rows.reserve(kept);
  for (std::size_t r = 0; r < kept; ++r) {
    const K& key = order[r].first;
    dist.rows.push_back(make_row(ctx, key_name(ctx, key), key_icon(ctx, key), values[r], rows_max, step, bucket_totals));
  }

  // A total row exists only when some row does. It is shaded against its own largest bucket, and
  // each of its tips lists up to four keys by per-day duration.
  if (!dist.rows.empty()) {
    const double total_max = *std::max_element(bucket_totals.begin(), bucket_totals.end());
    DistRow total = make_row(ctx, tr(ctx, "Toplam", "Total"), std::nullopt, bucket_totals, total_max, step, {});
    for (std::size_t b = 0; b < n; ++b) {
      const auto top = stats::sorted_desc(buckets[b]);
      auto& rows = total.cells[b].tip.rows;
      for (std::size_t i = 0; i < std::min(top.size(), kTipRows); ++i) {
        rows.emplace_back(key_name(ctx, top[i].first), ctx.language().dur(top[i].second / days));
      }
    }
    dist.total = std::move(total);
  }

  // The period scope divides the slices by days with data, with 0 taken as 1. The all-data scope
  // divides by days. For example, 30m over 2 days gives 15m.
  const double slice_days =
      model.dist_scope == app::Scope::kPeriod ? std::max<double>(in.days_with_data, 1) : days;
  dist.slices.reserve(kParts.size());
  for (const DayPart& part : kParts) {
    Totals<K> map;
    double total = 0;
    // Slices read the hour table directly, so they do not depend on the cell step.
    for (int h = part.start; h < part.end; ++h) {
      for (const auto& [key, secs] : hours[h]) {
        map.add(key, secs);
        total += secs;
      }
    }
    const double average = total / slice_days;
    Slice slice;
    slice.title = fmt::format("{}{}{:02}–{:02}", tr(ctx, part.turkish, part.english), kEmSpace, part.start, part.end);
    slice.value = ctx.language().dur(average);
    const auto top = stats::sorted_desc(map);
    if (top.empty()) {
      slice.sub = std::string(kPlaceholder);
    } else {
      // The top key's share of the part's undivided total. Dividing both by the days would give
      // the same ratio. For example 36 of 48 minutes gives 75.
      const auto pct = static_cast<double>(rounded(top.front().second / total * 100));
      slice.sub = fmt::format("{} {}", key_name(ctx, top.front().first), pct_text(ctx, pct));
      slice.icon = key_icon(ctx, top.front().first);
    }
    // The average as a fraction of the part's length. Six hours is 21600 s, so 48m (2880 s) fills
    // about 0.133. std::clamp passes NaN through unchanged, hence the reset below.
    slice.fill = std::clamp(average / ((part.end - part.start) * 3600.0), 0.0, 1.0);
    if (std::isnan(slice.fill)) slice.fill = 0;
    dist.slices.push_back(std::move(slice));
  }

  // The period note is the range label relative to the local date of now. The all-data note gives
  // the whole days and the first record's local date.
  if (model.dist_scope == app::Scope::kPeriod) {
    dist.note = range_label(ctx.language(), in.shown, ctx.zone().local(model.now_ms).date);
  } else {
    std::string first(kPlaceholder);
    if (in.hour_totals != nullptr && in.hour_totals->first_ms) {
      first = ctx.language().day_label(ctx.zone().local(*in.hour_totals->first_ms).date);
    }
    // The cast truncates. distribution keeps days at 1 or more.
    const auto d = static_cast<std::uint64_t>(days);
    dist.note = ctx.language().is_english() ? fmt::format("{} recorded days{}first record {}", d, kEmSpace, first)
                                            : fmt::format("{} kayıtlı gün{}ilk kayıt {}", d, kEmSpace, first);
  }
  dist.peak_header = tr(ctx, "toplam / zirve", "total / peak");
  if (dist.rows.empty()) dist.empty = tr(ctx, "Veri yok.", "No data.");
  return dist;
}
}  // namespace

// For v/max = 1/3: e^(2/3) - 1 ≈ 0.948, and 0.948 / 6.389 x 100 ≈ 14.8. For v/max = 0.5 the same
// steps give 26.9.
double cell_shade(double v, double max) {
  if (!(v > 0) || !(max > 0)) return 0;
  const double h = (std::exp(2 * std::min(v / max, 1.0)) - 1) / kShadeDenominator * 100;
  return std::round(h * 10) / 10;
}

// No bucket totals are passed, so these cells' tips carry no share text.
DistRow dist_row(const ViewCtx& ctx, std::string label, std::optional<Icon> icon, std::span<const double> values,
                 double max, int step) {
  return make_row(ctx, std::move(label), std::move(icon), values, max, step, {});
}

// Days exceed 1 only in the all-data scope with hour totals. The floor at 1 keeps zero recorded
// days from dividing by zero.
Dist distribution(const ViewCtx& ctx, const DistInput& input) {
  const app::Model& model = ctx.model();
  double days = 1;
  if (model.dist_scope == app::Scope::kAll && input.hour_totals != nullptr) {
    days = std::max<double>(input.hour_totals->days, 1);
  }
  const stats::HourTable hours = app_hours(ctx, input);
  // Category grouping regroups the already filtered hour table, so idle, system and merge handling
  // is the same for both groupings.
  if (model.dist_mode == app::Group::kCats) return build(ctx, input, by_category(ctx, hours), days);
  return build(ctx, input, hours, days);
}

}  // namespace shared::view
