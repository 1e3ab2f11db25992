#include "shared/view/range_label.h"

#include <fmt/format.h>

namespace shared::view {

namespace {

std::string range_text(const i18n::Locale& language, const app::Query::Days& days) {
  return fmt::format("{} – {}", language.day_label(days.first), language.day_label(time::add_days(days.end, -1)));
}

bool holds(const app::Query::Days& days, time::Date day) { return days.first <= day && day < days.end; }

}  // namespace

std::string range_label(const i18n::Locale& language, const app::Query& query, time::Date today) {
  const app::Query::Days days = query.period();
  switch (query.mode) {
    case app::Mode::kDay:
      if (language.is_english()) return language.day_title(days.first, today);
      return fmt::format("{}, {}", language.dow(time::weekday(days.first)), language.day_label(days.first));
    case app::Mode::kWeek:
      if (language.is_english()) {
        if (holds(days, today)) return "This Week";
        if (holds(days, time::add_days(today, -7))) return "Last Week";
      }
      return range_text(language, days);
    case app::Mode::kMonth:
      return fmt::format("{} {}", language.month_name(days.first), days.first.year);
    case app::Mode::kAll:
      break;
  }
  return range_text(language, days);
}

}  // namespace shared::view
