#include "dwbkit/mcp/screen_time_text.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "dwbkit/mcp/tool_args.h"
#include "dwbkit/mcp/members.h"
#include "shared/app/navigation.h"
#include "shared/view/bar_groups.h"
#include "shared/view/range_label.h"

namespace dwbkit::mcp {
namespace {

using util::json::Array;
using util::json::Value;
using members::json_text;
using members::list;
using members::member;
using members::text;

constexpr std::size_t kMostUsedShown = 15;
constexpr std::size_t kFirstAppsShown = 5;

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
  return fmt::format("{}", fmt::join(items, separator));
}

std::string headline(const Value& hero) {
  std::string line = fmt::format("{}: {}", text(hero, "label"), text(hero, "value"));
  if (const std::string& delta = text(hero, "delta"); !delta.empty()) line += fmt::format(" ({})", delta);
  return line;
}

std::optional<std::string> categories_line(const Value& dash) {
  std::vector<std::string> items;
  for (const Value& entry : list(dash, "legend")) {
    items.push_back(fmt::format("{} {}", text(entry, "name"), text(entry, "value")));
  }
  if (items.empty()) return std::nullopt;
  return "By category (period total): " + joined(items, "; ");
}

// Whether a written duration is zero in any of its forms ("0m", "0m a
// day", "günde 0 dk"): digits, none of them other than 0.
bool zero_duration(std::string_view total) {
  bool digit = false;
  for (const char c : total) {
    if (c >= '1' && c <= '9') return false;
    if (c == '0') digit = true;
  }
  return digit;
}

// The all-data range the view shows, from its anchor to today, when its
// chart is in weekly bars; none otherwise.
std::optional<shared::app::Query> weekly_range(const Value& view) {
  if (text(view, "mode") != "all") return std::nullopt;
  const auto first = shared::app::read_day(text(view, "anchor"));
  const auto today = shared::app::read_day(text(view, "today"));
  if (!first || !today) return std::nullopt;
  const shared::app::Query range{*first, shared::time::add_days(*today, 1), shared::app::Mode::kAll,
                                 shared::app::Device::kIos};
  if (!shared::app::bar_weeks(range)) return std::nullopt;
  return range;
}

// The bars' titles: their tips' own, except that a week of all data outside
// the current year carries its year ("Dec 30, 2024 – Jan 5, 2025"), as the
// header's range does, so that a history of several years reads true.
std::vector<std::string> bar_titles(const Value& view, const Array& bars) {
  std::vector<std::string> titles;
  for (const Value& bar : bars) titles.push_back(text(member(bar, "tip"), "title"));
  const auto range = weekly_range(view);
  if (!range) return titles;
  const auto today = shared::app::read_day(text(view, "today"));
  const auto days = static_cast<std::size_t>(shared::time::days_between(range->anchor, range->end));
  const std::vector<shared::view::BarGroup> groups = shared::view::bar_groups(*range, days);
  if (groups.size() != bars.size()) return titles;  // not the bars this range makes: keep the tips'
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const shared::time::Date first = shared::time::add_days(range->anchor, static_cast<std::int64_t>(groups[i].first));
    const shared::time::Date end = shared::time::add_days(first, static_cast<std::int64_t>(groups[i].count));
    if (first.year == today->year && shared::time::add_days(end, -1).year == today->year) continue;
    titles[i] = groups[i].count == 1 ? fmt::format("{}, {}", titles[i], first.year)
                                     : shared::view::range_label(shared::i18n::Locale::English,
                                                                 {first, end, shared::app::Mode::kAll, range->device},
                                                                 *today);
  }
  return titles;
}

std::optional<std::string> chart_line(const Value& view, const Value& dash) {
  const Value& chart = member(dash, "chart");
  const Array& bars = list(chart, "bars");
  const std::vector<std::string> titles = bar_titles(view, bars);
  std::vector<std::string> items;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const std::string& total = text(member(bars[i], "tip"), "total");
    if (zero_duration(total)) continue;  // a bar without use
    items.push_back(fmt::format("{} {}", titles[i], total));
  }
  if (items.empty()) return std::nullopt;
  const Value& week = member(chart, "week");
  const bool by_day = week.is_bool() && week.as_bool();
  const std::string_view title = !by_day ? "By hour" : weekly_range(view) ? "By week" : "By day";
  return fmt::format("{}: {}", title, joined(items, "; "));
}

std::optional<std::string> most_used_line(const Value& dash) {
  const auto& rows = list(member(dash, "list"), "rows");
  if (rows.empty()) return std::nullopt;
  const std::size_t shown = std::min(rows.size(), kMostUsedShown);
  std::vector<std::string> items;
  for (std::size_t i = 0; i < shown; ++i) {
    const Value& row = rows[i];
    const std::string& sub = text(row, "sub");
    items.push_back(fmt::format("{}. {}{} {}", i + 1, text(row, "name"), sub.empty() ? "" : fmt::format(" ({})", sub),
                                text(row, "dur")));
  }
  return fmt::format("Most used ({} apps, top {}):\n{}", rows.size(), shown, joined(items, "\n"));
}

std::optional<std::string> parts_of_day_line(const Value& dash) {
  std::vector<std::string> items;
  for (const Value& slice : list(member(dash, "dist"), "slices")) {
    items.push_back(fmt::format("{} {} (most: {})", text(slice, "title"), text(slice, "value"), text(slice, "sub")));
  }
  if (items.empty()) return std::nullopt;
  return "Parts of the day: " + joined(items, "; ");
}

// The value of the pickups tile labelled `label` ("Total Pickups"), when
// there is one.
const Value* pickup_stat(const Value& pickups, std::string_view label) {
  for (const Value& stat : list(pickups, "stats")) {
    if (text(stat, "label") == label) return &member(stat, "value");
  }
  return nullptr;
}

// Over a week, a month or all data the section's headline figures are the
// daily average (under "total" too) and the peak hour (under
// "firstPickup"): the line takes the real total and the busiest hour from
// the tiles, as the panel shows them.
std::string period_pickups(const Value& pickups) {
  std::string line = "Pickups: ";
  if (const Value* total = pickup_stat(pickups, "Total Pickups"); total && total->is_string()) {
    line += fmt::format("{} total, ", total->as_string());
  }
  line += fmt::format("{} a day on average", text(pickups, "value"));
  if (const Value* busiest = pickup_stat(pickups, "Busiest Hour"); busiest && busiest->is_string()) {
    line += fmt::format(", busiest hour {}", busiest->as_string());
  }
  return line;
}

std::string day_pickups(const Value& pickups) {
  std::string line = fmt::format("Pickups: {} total", text(pickups, "total"));
  if (const Value& first = member(pickups, "firstPickup"); first.is_string()) {
    line += fmt::format(", first pickup {}", first.as_string());
  }
  return line;
}

std::optional<std::string> pickups_line(const Value& dash) {
  const Value& pickups = member(dash, "pickups");
  if (!pickups.is_object()) return std::nullopt;
  std::string line = text(pickups, "label") == "Daily Average" ? period_pickups(pickups) : day_pickups(pickups);
  const auto& first_apps = list(pickups, "first");
  if (!first_apps.empty()) {
    std::vector<std::string> items;
    for (std::size_t i = 0; i < std::min(first_apps.size(), kFirstAppsShown); ++i) {
      items.push_back(fmt::format("{} {}", text(first_apps[i], "name"), json_text(first_apps[i], "count")));
    }
    line += ". First app after a pickup: " + joined(items, ", ");
  }
  line += " (estimated from app use).";
  return line;
}

}  // namespace

std::string screen_time_text(const Value& arguments, const Value& view) {
  const Value& dash = member(view, "dash");
  std::vector<std::string> lines;
  lines.push_back(fmt::format("Screen time · {} · {}", device_label(arguments), text(view, "rangeLabel")));
  lines.push_back(headline(member(dash, "hero")));
  for (auto line : {categories_line(dash), chart_line(view, dash), most_used_line(dash), parts_of_day_line(dash),
                    pickups_line(dash)}) {
    if (line) lines.push_back(std::move(*line));
  }
  if (const Value& updated = member(view, "updated"); updated.is_string()) lines.push_back(updated.as_string());
  return joined(lines, "\n");
}

}  // namespace dwbkit::mcp
