// The days of the day picker. Day texts are "yyyy-MM-dd" with Western
// digits (four-digit year, two-digit month and day), read strictly: any
// other pattern, or a day the calendar does not have, reads as none.
#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace panel::views {

std::optional<QDate> parseDay(const QString& text);
QString formatDay(const QDate& day);

struct DayRange {
  QDate first;     // the earliest selectable day
  QDate last;      // today, the latest selectable day
  QDate selected;  // where the calendar starts
  bool contains(const QDate& d) const { return d >= first && d <= last; }
  friend bool operator==(const DayRange&, const DayRange&) = default;
};

// today := `today` read, or `now`; first := `firstDay` read, or today; the
// range runs from the earlier of the two up to today. The selection starts at
// `anchor` read, or `now`.
DayRange dayRange(const std::optional<QString>& anchor, const std::optional<QString>& firstDay,
                  const std::optional<QString>& today, const QDate& now);

}  // namespace panel::views
