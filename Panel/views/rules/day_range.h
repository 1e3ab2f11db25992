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

// The calendar speaks the core's language: Turkish ("tr_TR") when the core's
// locale tag, its ASCII letters lower-cased, begins with "tr"; English
// ("en_US", weeks from Sunday) for every other tag.
QString calendarLocaleName(const QString& coreLocale);
// The calendar's heading: the month's standalone name and the year
// ("December 2026", "Aralık 2026"). Months count from 0, as the calendar's.
QString monthTitle(const QString& coreLocale, int year, int month);

// A step of the shown month from (year, month) by `step` months, rolling over
// the year; `enabled` while that month holds a day of the range, and the
// arrow's palette colour for it.
struct MonthStep {
  int year = 0;
  int month = 0;  // from 0
  bool enabled = false;
  QString color;  // accentBlue, or tertiaryText while disabled
  friend bool operator==(const MonthStep&, const MonthStep&) = default;
};
MonthStep monthStep(const DayRange& range, int year, int month, int step);

// A cell of the month grid showing month (shownYear, shownMonth): days of the
// neighbouring months keep their place but show nothing and take no click.
struct DayCell {
  bool inMonth = false;
  bool selectable = false;  // in the month and in the range
  bool selected = false;    // the range's selected day, in the month
  QString name;             // "day_<n>" in the month, else ""
  QString textColor;        // white on the selected day; else primaryText, or tertiaryText when not selectable
  double textOpacity = 0;   // 1 in the month, else 0
  friend bool operator==(const DayCell&, const DayCell&) = default;
};
DayCell dayCell(const DayRange& range, const QDate& day, int shownYear, int shownMonth);

}  // namespace panel::views
