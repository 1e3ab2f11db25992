/*
 * Turns the period's phone uses into the dashboard's pickups section. The pickup starts of the
 * selected first apps (or of all apps when nothing is selected) are counted by local hour and,
 * outside the day view, by day of the period. Those counts feed the headline value, the hour chart
 * and its tips, the busiest and quietest hour and day, and the strip under the chart. The strip is
 * a seven-day week for the day and week views and follows the usage chart's bar groups for month
 * and all data. The day view adds the first and last pickup and the longest break. The other views
 * report a daily average over the days with data and a peak hour.
 */
#include "shared/view/pickups_section.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "shared/stats/pickups.h"
#include "shared/view/labels.h"
#include "util/saturating.h"

namespace shared::view {

namespace {

constexpr std::string_view kColor = "#40C8E0";
// The list shows this many first apps before selected ones are added; a selected app ranked
// seventh or lower still gets a row.
constexpr std::size_t kTopFirstApps = 6;

// Rounds to the nearest integer with halves going up: 2.5 gives 3, 4/3 gives 1, and -0.5 gives 0.
std::int64_t round_half_up(double x) { return util::saturating_i64(std::floor(x + 0.5)); }

// Two-digit hour on the hour: 9 gives "09:00".
std::string hour_text(int h) { return fmt::format("{:02}:00", h); }
std::string clock_text(const time::LocalDateTime& t) { return fmt::format("{:02}:{:02}", t.hour(), t.minute()); }

// The texts of one section in the view's language.
struct Texts {
  // busiest_hour and peak_hour carry the same Turkish text but different English ones.
  std::string daily_average, total, first_pickup, last_pickup, longest_break, busiest_hour, quietest_hour,
      busiest_day, quietest_day, peak_hour;
  explicit Texts(const ViewCtx& ctx)
      : daily_average(tr(ctx, "Günlük ortalama", "Daily Average")),
        total(tr(ctx, "Toplam", "Total Pickups")),
        first_pickup(tr(ctx, "İlk alma", "First Pickup")),
        last_pickup(tr(ctx, "Son alma", "Last Pickup")),
        longest_break(tr(ctx, "En uzun ara", "Longest Break")),
        busiest_hour(tr(ctx, "En yoğun saat", "Busiest Hour")),
        quietest_hour(tr(ctx, "En sakin saat", "Quietest Hour")),
        busiest_day(tr(ctx, "En yoğun gün", "Busiest Day")),
        quietest_day(tr(ctx, "En sakin gün", "Quietest Day")),
        peak_hour(tr(ctx, "En yoğun saat", "Peak Hour")) {}
};

// A linear scan, so each call costs the length of the selection.
bool selected(std::span<const std::string> selection, std::string_view key) {
  return std::find(selection.begin(), selection.end(), key) != selection.end();
}

// The first apps, most pickups first (equal counts in the order in which
// the apps first opened a pickup): the top six and every selected one.
std::vector<FirstRow> first_rows(const ViewCtx& ctx, const stats::Pickups& p, std::span<const std::string> selection) {
  // The per-app counts are copied into a vector so they can be sorted without touching p.
  std::vector<std::pair<stats::AppKey, std::uint32_t>> order(p.per_app.begin(), p.per_app.end());
  // stable_sort keeps the incoming order among equal counts, which is what gives ties the order
  // described above; a plain sort could reorder them.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<FirstRow> rows;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const auto& [key, count] = order[i];
    const bool is_selected = selected(selection, key);
    // Past the sixth place only selected apps are kept, so with eight apps and the eighth selected
    // the list has seven rows, that one last.
    if (i >= kTopFirstApps && !is_selected) continue;
    rows.push_back({key.str(), app_icon(ctx, key), app_name(ctx, key), count, is_selected});
  }
  return rows;
}

// Index of the last (or first) maximum (or minimum) among the entries whose
// count is above 0; none when every count is 0.
template <class Counts>
std::optional<std::size_t> busiest(const Counts& counts) {
  std::optional<std::size_t> at;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    // Using >= moves the index on ties, so the latest of equal maxima wins: counts of 1 at hours 8
    // and 20 give 20.
    if (counts[i] > 0 && (!at || counts[i] >= counts[*at])) at = i;
  }
  return at;
}
template <class Counts>
std::optional<std::size_t> quietest(const Counts& counts) {
  std::optional<std::size_t> at;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    // Strict < keeps the first of equal minima, and zeros are skipped: day counts {4, 1, 0} give
    // index 1.
    if (counts[i] > 0 && (!at || counts[i] < counts[*at])) at = i;
  }
  return at;
}

// The strip of the day and week views: the seven days of the week that holds
// the period's first day, each counted alone.
CountStrip week_strip_counts(const ViewCtx& ctx, std::span<const stats::Use> uses, const WorkingValues& v,
                             std::span<const std::string> selection) {
  const app::Model& model = ctx.model();
  const WeekdayForm form = weekday_form(ctx);
  // Steps back by the start's weekday, which counts Monday as 0, to reach the week's Monday; a
  // Wednesday start steps back two days.
  const time::Date monday = time::add_days(v.start, -time::weekday(v.start));
  CountStrip strip;
  std::uint64_t past_sum = 0;
  std::uint32_t past = 0;
  std::uint32_t largest = 0;
  for (int k = 0; k < 7; ++k) {
    const time::Date d = time::add_days(monday, k);
    // Each day's bounds are the zone's midnights of that day and the next, not fixed 24-hour
    // steps.
    const double d_start = ctx.zone().midnight(d);
    const double d_end = ctx.zone().midnight(time::add_days(d, 1));
    // Pickups are rebuilt for every day window from the whole use list, seven calls in all, apart
    // from the period's own pickups.
    const stats::Pickups p = stats::pickups(uses, ctx.lookup(), d_start, d_end);
    CountBar bar;
    // The bar counts only the starts of selected first apps, the same filter as the section's
    // totals.
    bar.count = static_cast<std::uint32_t>(p.starts_for(selection).size());
    bar.label = dow_letter(ctx.language(), form, k);
    bar.tip = CountTip{ctx.language().dow_label(d), pickups_text(ctx.language(), bar.count)};
    bar.selected = d == v.start;
    // A day is ahead when its midnight is after now; today is not ahead, because its midnight has
    // passed.
    bar.future = model.now_ms < d_start;
    // Only days that are not ahead enter the average, so the week's empty future days do not pull
    // it down.
    if (!bar.future) {
      past_sum += bar.count;
      ++past;
    }
    largest = std::max(largest, bar.count);
    strip.bars.push_back(std::move(bar));
  }
  strip.y_max = count_scale(largest);
  // The divisor is at least 1, so a week wholly ahead averages 0 and gets no tick. Example: now on
  // a Wednesday with counts 3, 1, 0 gives 4 / 3, shown as 1.
  const double average = static_cast<double>(past_sum) / std::max<std::uint32_t>(past, 1);
  if (average > 0) strip.avg = Tick{average, std::to_string(round_half_up(average)), std::nullopt};
  return strip;
}

// The strip of a month or of all data: one bar per bar of the usage chart.
CountStrip group_strip_counts(const ViewCtx& ctx, app::Mode mode, const WorkingValues& v,
                              std::span<const BarGroup> groups, std::span<const std::uint32_t> day_counts) {
  const app::Model& model = ctx.model();
  const i18n::Locale& lang = ctx.language();
  CountStrip strip;
  std::uint32_t largest = 0;
  std::optional<std::pair<std::int64_t, int>> labelled;  // year and month of the last labelled bar
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const BarGroup group = groups[g];
    // Groups that start past the period's days end the strip, and the last group is clipped to the
    // final day.
    if (group.first >= v.days.size()) break;
    const std::size_t last = std::min(group.first + group.count, v.days.size()) - 1;
    const time::Date first_day = v.days[group.first];
    CountBar bar;
    // A one-day bar shows that day's count; a longer bar shows the average per day that had either
    // usage seconds or pickups.
    if (group.count == 1) {
      bar.count = day_counts[group.first];
      bar.tip = CountTip{lang.dow_label(first_day), pickups_text(lang, bar.count)};
    } else {
      std::uint64_t sum = 0;
      std::uint32_t active = 0;
      for (std::size_t d = group.first; d <= last; ++d) {
        sum += day_counts[d];
        // Days beyond the usage buckets count as active only through their pickups.
        const bool used = d < v.cur.buckets.size() && sum_seconds(v.cur.buckets[d]) > 0;
        if (used || day_counts[d] > 0) ++active;
      }
      // Example: a five-day bar whose only activity is one pickup on its first day gives 1 / 1 =
      // 1; with no active day the divisor is still 1.
      bar.count = static_cast<std::uint32_t>(
          round_half_up(static_cast<double>(sum) / std::max<std::uint32_t>(active, 1)));
      bar.tip = CountTip{fmt::format("{} – {}", lang.day_label(first_day), lang.day_label(v.days[last])),
                         fmt::format(fmt::runtime(tr(ctx, "günde {}", "{} a day")), lang.integer(bar.count))};
    }
    // Every bar in these strips is marked selected, unlike the week strip, where only the start
    // day is.
    bar.selected = true;
    bar.future = model.now_ms < ctx.zone().midnight(first_day);
    // In the month view only Mondays are labelled, each with its day number.
    if (mode == app::Mode::kMonth) {
      if (time::weekday(first_day) == 0) bar.label = std::to_string(first_day.day);
    } else {
      const std::pair<std::int64_t, int> month{first_day.year, first_day.month};
      const bool first_bar = g == 0;
      // Elsewhere a bar gets the month's short name when that month has not been labelled yet and
      // the bar is either the first one or starts within the month's first seven days. A bar in
      // those first seven days must also be a multi-day group or a Monday. So a weekly group
      // starting on the third of a month labels that month.
      const bool early = first_day.day <= 7 && (group.count > 1 || time::weekday(first_day) == 0);
      if ((!labelled || *labelled != month) && (first_bar || early)) {
        bar.label = std::string(lang.month_short(first_day));
        labelled = month;
      }
    }
    largest = std::max(largest, bar.count);
    strip.bars.push_back(std::move(bar));
  }
  strip.y_max = count_scale(largest);
  std::uint64_t total = 0;
  for (std::uint32_t c : day_counts) total += c;
  // The tick averages the raw day counts over the days with data, not over the bars: three pickups
  // over two such days give 1.5, labelled 2.
  const double average = static_cast<double>(total) / static_cast<double>(std::max<std::int64_t>(v.days_with_data, 1));
  if (average > 0) strip.avg = Tick{average, std::to_string(round_half_up(average)), std::nullopt};
  return strip;
}

}  // namespace

std::string pickups_text(const i18n::Locale& language, std::uint64_t count) {
  // The count is capped at INT64_MAX before the locale formats it as a signed number.
  const auto n = static_cast<std::int64_t>(std::min<std::uint64_t>(count, INT64_MAX));
  // Every non-English language gets the one form for all counts, so 1 gives "1 alma".
  if (!language.is_english()) return fmt::format("{} alma", language.integer(n));
  if (count == 1) return "1 pickup";
  return fmt::format("{} pickups", language.integer(n));
}

double count_scale(std::uint32_t largest) {
  // Example: 11 gives 20 and 51 gives 100.
  for (double step : {10.0, 20.0, 50.0, 100.0}) {
    if (largest <= step) return step;
  }
  // Above 100 the scale rounds up to a multiple of 60: 101 gives 120 and 121 gives 180.
  return std::ceil(largest / 60.0) * 60;
}

Pickups pickups_section(const ViewCtx& ctx, const app::Query& shown, const WorkingValues& v,
                        std::span<const BarGroup> groups) {
  // The iPhone list lives until the other overload returns. That overload reads the list's uses
  // for the week strip and the midnight check.
  const UseList iphone = without_mac_keys(ctx, ctx.model().uses);
  return pickups_section(ctx, shown, v, groups, iphone.uses(),
                         stats::pickups(iphone.uses(), ctx.lookup(), v.start_ms, v.end_ms));
}

Pickups pickups_section(const ViewCtx& ctx, const app::Query& shown, const WorkingValues& v,
                        std::span<const BarGroup> groups, std::span<const stats::Use> iphone_uses,
                        const stats::Pickups& p) {
  const app::Model& model = ctx.model();
  const i18n::Locale& lang = ctx.language();
  const Texts texts(ctx);
  const std::span<const std::string> selection = model.pickup_apps;
  // From here on, the counts, times and charts use only these starts; the first-app list below
  // uses the unfiltered per-app counts.
  const std::vector<double> starts = p.starts_for(selection);
  const auto n = static_cast<std::int64_t>(starts.size());
  const bool multi = shown.mode != app::Mode::kDay;
  // Days with data, at least 1, so an empty period averages 0 instead of dividing by zero.
  // Example: five pickups over two days with use give 2.5, rounded to 3.
  const std::int64_t active = std::max<std::int64_t>(v.days_with_data, 1);
  const std::int64_t daily = round_half_up(static_cast<double>(n) / static_cast<double>(active));

  // Each start's local hour and, in the multi views, its day of the period
  // (one cursor walk: a zone lookup only where the offset changes).
  std::array<std::uint32_t, 24> by_hour{};
  std::vector<std::uint32_t> day_counts;
  // Day counts exist only in the multi views; the day view leaves the vector empty.
  if (multi) day_counts.assign(v.days.size(), 0);
  time::Clock::Cursor cursor(ctx.zone());
  // A start's index into v.days is its cursor day number minus this value; starts whose index
  // falls outside v.days are not counted.
  const std::int64_t first_day = time::days_between(time::Date{}, v.start);
  for (double s : starts) {
    ++by_hour[static_cast<std::size_t>(cursor.hour_step(s).hour)];
    if (multi) {
      const std::int64_t d = cursor.day_number(s) - first_day;
      if (d >= 0 && static_cast<std::size_t>(d) < day_counts.size()) ++day_counts[static_cast<std::size_t>(d)];
    }
  }

  Pickups out;
  if (multi) {
    out.label = texts.daily_average;
    out.value = std::to_string(daily);
  } else {
    // English shows the day's title; other languages show a fixed word.
    out.label = lang.is_english() ? lang.day_title(v.start, v.today) : "Toplam";
    out.value = std::to_string(n);
  }
  out.first_label = tr(ctx, "Aldıktan sonra ilk açılan", "First Used After Pickup");
  out.first = first_rows(ctx, p, selection);
  // The empty text depends on the per-app counts, so a selection that matches no pickup still gets
  // the list and no empty text.
  if (p.per_app.empty()) out.empty = tr(ctx, "Veri yok", "No data");
  out.color = std::string(kColor);
  out.by_hour = by_hour;
  for (int h = 0; h < 24; ++h) {
    // Tips wrap at midnight: hour 23 reads 23:00–00:00.
    out.hour_tips[static_cast<std::size_t>(h)] =
        CountTip{fmt::format("{:02}:00–{:02}:00", h, (h + 1) % 24), pickups_text(lang, by_hour[static_cast<std::size_t>(h)])};
  }
  // by_hour always has 24 entries, so max_element never returns end.
  const std::uint32_t largest_hour = *std::max_element(by_hour.begin(), by_hour.end());
  out.hour_max = count_scale(largest_hour);

  if (shown.mode == app::Mode::kDay || shown.mode == app::Mode::kWeek) {
    // The day and week views pass the whole iPhone use list because the strip spans the full week,
    // beyond the period's window.
    out.week = week_strip_counts(ctx, iphone_uses, v, selection);
  } else {
    // Month and all data reuse the day counts gathered above.
    out.week = group_strip_counts(ctx, shown.mode, v, groups, day_counts);
  }

  // The first pickup of the day: 00:00 when the phone was already in use at
  // midnight (counted only without a selection), else the earliest pickup
  // whose first app counts.
  std::optional<std::string> first_pickup;
  if (!multi) {
    if (selection.empty()) {
      // A use that began before the period's start and ended after it means the phone was in use
      // at midnight. With a selection this check is skipped, and the earliest selected pickup is
      // searched for instead.
      out.first_pickup_carried = std::any_of(iphone_uses.begin(), iphone_uses.end(), [&v](const stats::Use& u) {
        return u.start < v.start_ms && u.end > v.start_ms;
      });
    }
    if (out.first_pickup_carried) {
      first_pickup = "00:00";
    } else {
      // Walks p.starts and p.firsts in step, in order, and takes the first start whose first app
      // is known and, when there is a selection, selected.
      for (std::size_t i = 0; i < p.starts.size(); ++i) {
        const auto& first = p.firsts[i];
        if (!first || (!selection.empty() && !selected(selection, *first))) continue;
        first_pickup = clock_text(ctx.zone().local(p.starts[i]));
        break;
      }
    }
  }

  const std::optional<std::size_t> busy_hour = busiest(by_hour);
  if (multi) {
    out.total_label = texts.daily_average;
    out.total = std::to_string(daily);
    out.first_pickup_label = texts.peak_hour;
    // The peak hour is the FIRST hour with the largest count.
    if (largest_hour > 0) {
      // std::find gives the earliest hour with the largest count, unlike busiest, which takes the
      // latest: counts of 1 at 08 and 20 give a peak of 08 and a busiest hour of 20.
      const auto peak = std::find(by_hour.begin(), by_hour.end(), largest_hour) - by_hour.begin();
      out.first_pickup = hour_text(static_cast<int>(peak));
    }
    out.total_note = fmt::format(fmt::runtime(tr(ctx, "Toplam {}", "Total {}")), lang.integer(n));
    out.stats.push_back({texts.daily_average, lang.integer(daily), std::nullopt, false});
    out.stats.push_back({texts.total, lang.integer(n), std::nullopt, false});
  } else {
    out.total_label = texts.total;
    out.total = std::to_string(n);
    out.first_pickup_label = texts.first_pickup;
    out.first_pickup = first_pickup;
    out.stats.push_back({texts.total, lang.integer(n), std::nullopt, false});
    if (first_pickup) out.stats.push_back({texts.first_pickup, *first_pickup, std::nullopt, true});
    if (!starts.empty()) {
      // starts.back() is taken as the last pickup, which relies on the starts being in time order.
      out.stats.push_back({texts.last_pickup, clock_text(ctx.zone().local(starts.back())), std::nullopt, false});
    }
    if (n >= 2) {
      double gap = 0;
      // The largest gap between consecutive starts is in milliseconds and is divided by 1000 for
      // the duration text: 09:45 to 13:00 gives 3h 15m.
      for (std::size_t i = 1; i < starts.size(); ++i) gap = std::max(gap, starts[i] - starts[i - 1]);
      out.stats.push_back({texts.longest_break, lang.dur(gap / 1000), std::nullopt, false});
    }
  }
  // busiest and quietest look only at counts above 0, so quietest also finds an hour whenever this
  // branch runs.
  if (busy_hour) {
    out.stats.push_back({texts.busiest_hour, hour_text(static_cast<int>(*busy_hour)), std::nullopt, false});
    out.stats.push_back({texts.quietest_hour, hour_text(static_cast<int>(*quietest(by_hour))), std::nullopt, false});
  }
  if (multi) {
    if (const auto busy_day = busiest(day_counts)) {
      const auto day_text = [&](std::size_t d) {
        // The week view names days by weekday; month and all data use the date label.
        return shown.mode == app::Mode::kWeek ? std::string(lang.dow(time::weekday(v.days[d])))
                                              : lang.day_label(v.days[d]);
      };
      out.stats.push_back({texts.busiest_day, day_text(*busy_day), std::nullopt, false});
      // Days without pickups are skipped, so with Monday 4, Tuesday 1 and the rest 0 the quietest
      // day is Tuesday.
      out.stats.push_back({texts.quietest_day, day_text(*quietest(day_counts)), std::nullopt, false});
    }
  }
  return out;
}

}  // namespace shared::view
