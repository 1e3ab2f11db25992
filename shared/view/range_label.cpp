#include "shared/view/range_label.h"

#include <fmt/format.h>

namespace shared::view {

namespace {

// "Apr 3, 2024" / "3 Nis 2024": a day with its year.
std::string day_with_year(const i18n::Locale& language, time::Date day) {
  return fmt::format(fmt::runtime(language.is_english() ? "{}, {}" : "{} {}"), language.day_label(day), day.year);
}

// The first and last day of `days`; each carries its year when the range
// leaves the current year, the year once at the end when both ends share it,
// so a history of several years never reads as this year's.
std::string range_text(const i18n::Locale& language, const app::Query::Days& days, time::Date today) {
  const time::Date last = time::add_days(days.end, -1);
  if (days.first.year == today.year && last.year == today.year) {
    return fmt::format("{} – {}", language.day_label(days.first), language.day_label(last));
  }
  if (days.first.year == last.year) {
    return fmt::format("{} – {}", language.day_label(days.first), day_with_year(language, last));
  }
  return fmt::format("{} – {}", day_with_year(language, days.first), day_with_year(language, last));
}

bool holds(const app::Query::Days& days, time::Date day) { return days.first <= day && day < days.end; }

}  // namespace

std::string range_label(const i18n::Locale& language, const app::Query& query, time::Date today) {
  const app::Query::Days days = query.period();
  const bool other_year = days.first.year != today.year;
  switch (query.mode) {
    case app::Mode::kDay:
      if (language.is_english()) {
        const std::string title = language.day_title(days.first, today);
        return other_year ? fmt::format("{}, {}", title, days.first.year) : title;
      }
      return fmt::format("{}, {}", language.dow(time::weekday(days.first)),
                         other_year ? day_with_year(language, days.first) : language.day_label(days.first));
    case app::Mode::kWeek:
      if (language.is_english()) {
        if (holds(days, today)) return "This Week";
        if (holds(days, time::add_days(today, -7))) return "Last Week";
      }
      return range_text(language, days, today);
    case app::Mode::kMonth:
      return fmt::format("{} {}", language.month_name(days.first), days.first.year);
    case app::Mode::kAll:
      break;
  }
  return range_text(language, days, today);
}

}  // namespace shared::view
