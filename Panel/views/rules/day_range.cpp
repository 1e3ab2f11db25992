/*
 * Reads and writes the day picker's "yyyy-MM-dd" texts and derives from them the selectable range,
 * the shown month's heading and arrows, and each grid cell's state. dayRange builds the DayRange
 * that monthStep and dayCell take. Months are passed in from 0 and shifted to QDate's 1-based
 * months wherever a date is made or compared.
 */
#include "Panel/views/rules/day_range.h"

#include <QLocale>
#include <algorithm>

namespace panel::views {

namespace {
std::optional<int> digits(const QString& text, qsizetype from, qsizetype count) {
  int value = 0;
  // Rejects anything but ASCII digits, so signs, spaces and other scripts' digits fail. The caller
  // has checked the length, so every index is in range, and at most four digits cannot overflow.
  for (qsizetype i = from; i < from + count; ++i) {
    const QChar c = text[i];
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c.unicode() - u'0');
  }
  return value;
}
}  // namespace

std::optional<QDate> parseDay(const QString& text) {
  if (text.size() != 10 || text[4] != u'-' || text[7] != u'-') return std::nullopt;
  const auto y = digits(text, 0, 4);
  const auto m = digits(text, 5, 2);
  const auto d = digits(text, 8, 2);
  if (!y || !m || !d) return std::nullopt;
  // Fields out of range, such as 2023-02-30, make an invalid QDate, which the next line turns into
  // none.
  const QDate date(*y, *m, *d);
  if (!date.isValid()) return std::nullopt;
  return date;
}

QString formatDay(const QDate& day) {
  // The widths are minimums with zero padding: year 5 prints as "0005", and a year of more than
  // four digits prints in full.
  return QStringLiteral("%1-%2-%3")
      .arg(day.year(), 4, 10, QLatin1Char('0'))
      .arg(day.month(), 2, 10, QLatin1Char('0'))
      .arg(day.day(), 2, 10, QLatin1Char('0'));
}

DayRange dayRange(const std::optional<QString>& anchor, const std::optional<QString>& firstDay,
                  const std::optional<QString>& today, const QDate& now) {
  auto read = [](const std::optional<QString>& text) { return text ? parseDay(*text) : std::nullopt; };
  const QDate last = read(today).value_or(now);
  // Without a first day the range is today alone. The min below keeps first no later than last
  // when firstDay reads after today.
  const QDate first = read(firstDay).value_or(last);
  // The selection falls back to now, not to the today text.
  return {std::min(first, last), last, read(anchor).value_or(now)};
}

QString calendarLocaleName(const QString& coreLocale) {
  return coreLocale.startsWith(u"tr", Qt::CaseInsensitive) ? QStringLiteral("tr_TR") : QStringLiteral("en_US");
}

QString monthTitle(const QString& coreLocale, int year, int month) {
  // Month counts from 0 and may overflow either way: month 11 gives December of year, month -1
  // gives December of year − 1, and month 12 gives January of year + 1.
  const QDate first = QDate(year, 1, 1).addMonths(month);
  return QLocale(calendarLocaleName(coreLocale)).standaloneMonthName(first.month()) + u' ' +
         QString::number(first.year());
}

MonthStep monthStep(const DayRange& range, int year, int month, int step) {
  const QDate first = QDate(year, 1, 1).addMonths(month + step);
  // Enabled when the target month overlaps the range. For a range 2024-03-10..2024-05-02, April is
  // enabled (Apr 1 ≤ May 2 and May 1 > Mar 10), but June is not (Jun 1 > May 2).
  const bool enabled = first <= range.last && first.addMonths(1) > range.first;
  // The month goes back to counting from 0.
  return {first.year(), first.month() - 1, enabled,
          enabled ? QStringLiteral("accentBlue") : QStringLiteral("tertiaryText")};
}

DayCell dayCell(const DayRange& range, const QDate& day, int shownYear, int shownMonth) {
  DayCell cell;
  // shownMonth counts from 0, hence the + 1.
  cell.inMonth = day.isValid() && day.year() == shownYear && day.month() == shownMonth + 1;
  cell.selectable = cell.inMonth && range.contains(day);
  // Only a day of the month shows as selected: the neighbouring months'
  // days show no number, so a mark there would be a mark on nothing.
  cell.selected = cell.inMonth && day == range.selected;
  cell.name = cell.inMonth ? QStringLiteral("day_%1").arg(day.day()) : QString();
  cell.textColor = cell.selected     ? QStringLiteral("white")
                   : cell.selectable ? QStringLiteral("primaryText")
                                     : QStringLiteral("tertiaryText");
  cell.textOpacity = cell.inMonth ? 1 : 0;
  return cell;
}

}  // namespace panel::views
