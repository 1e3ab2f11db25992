/*
 * Derives the pickups card's small chart and its layout numbers from the model. pickupsBars
 * branches on the mode: "day" needs exactly 24 hourly values and adds hourMarks and markerHour,
 * while any other mode reads the day strip. There "week" labels bars and marks every day boundary,
 * and other modes keep the caller's marks only when they end at the bar count. The remaining
 * functions are arithmetic for the statistics grid, the first-app columns and the per-platform row
 * sizes.
 */
#include "Panel/cards/pickups_rules.h"

#include <QStringList>
#include <algorithm>
#include <limits>

#include "Panel/cards/number_text.h"
#include "util/saturating.h"

namespace panel::cards {

DynamicColor pickupsTint(const model::Pickups& pickups) {
  return pickups.color ? hexColor(pickups.color) : palette::accentBlue;
}

QList<model::Mark> hourMarks() {
  QList<model::Mark> marks;
  for (int hour = 0; hour <= 24; hour += 6) {
    std::optional<QString> label;
    // The closing line at 24 has no label; the others are padded to two digits, 6 giving "06".
    if (hour < 24) label = QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'));
    marks.push_back({double(hour), label});
  }
  return marks;
}

std::optional<int> markerHour(const model::Pickups& pickups, QStringView mode) {
  if (mode != u"day" || !pickups.firstPickup) return std::nullopt;
  // Empty pieces are skipped, so ":7:05" reads hour 7 and ":" leaves no pieces.
  const QStringList pieces = pickups.firstPickup->split(u':', Qt::SkipEmptyParts);
  if (pieces.isEmpty()) return std::nullopt;
  // The hour is not range-checked ("-1:00" gives -1); a leading blank makes wholeNumber fail.
  const auto hour = wholeNumber(pieces.front());
  if (!hour) return std::nullopt;
  // Clamping keeps a huge written hour from overflowing the int.
  return int(std::clamp<std::int64_t>(*hour, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::optional<MiniBarsSpec> pickupsBars(const model::Pickups& pickups, const QList<model::Mark>& marks,
                                        QStringView mode) {
  const DynamicColor tint = pickupsTint(pickups);
  if (mode == u"day") {
    if (!pickups.byHour || pickups.byHour->size() != 24) return std::nullopt;
    MiniBarsSpec spec;
    const QList<double>& hours = *pickups.byHour;
    for (int i = 0; i < 24; ++i) {
      std::optional<model::CountTip> tip;
      // Hours past the end of a shorter tip list get no tip.
      if (pickups.hourTips && i < pickups.hourTips->size()) tip = (*pickups.hourTips)[i];
      spec.items.push_back({hours[i], tint, std::nullopt, tip});
    }
    // A given hourMax wins even when 0; otherwise the largest of the 24 values.
    spec.yMax = pickups.hourMax ? *pickups.hourMax : *std::max_element(hours.begin(), hours.end());
    // The caller's marks are used only when there are at least two.
    spec.marks = marks.size() >= 2 ? marks : hourMarks();
    spec.marker = markerHour(pickups, mode);
    return spec;
  }
  if (!pickups.week) return std::nullopt;
  const model::CountStrip& strip = *pickups.week;
  const bool week = mode == u"week";
  MiniBarsSpec spec;
  for (const model::CountBar& bar : strip.bars) {
    std::optional<QString> label;
    if (week && !bar.label.isEmpty()) label = bar.label;
    // Future days are drawn in the fill colour instead of the tint.
    spec.items.push_back({double(bar.count), bar.future ? palette::fillColor : tint, label, bar.tip});
  }
  spec.yMax = strip.yMax;
  spec.avg = strip.avg;
  const int n = int(strip.bars.size());
  if (week) {
    // A week gets n + 1 unlabelled marks, one at every day boundary from 0 to n.
    for (int at = 0; at <= n; ++at) spec.marks.push_back({double(at), std::nullopt});
  } else if (!marks.isEmpty() && util::saturating_i64(marks.back().at) == n) {
    spec.marks = marks;
  }
  return spec;
}

int statsColumns(Platform platform) { return platform == Platform::Iphone ? 3 : 6; }

bool statsFit(const QList<double>& tileWidths, int columns, double available) {
  if (columns < 1) return true;
  QList<double> widest(columns, 0.0);
  // Tile i goes to column i % columns: {50, 60, 40, 70} in 2 columns gives widths 50 and 70, plus
  // 12, total 132.
  for (int i = 0; i < tileWidths.size(); ++i) widest[i % columns] = std::max(widest[i % columns], tileWidths[i]);
  double total = 12.0 * (columns - 1);
  for (double w : widest) total += w;
  return total <= available;
}

int statsCells(int count, int columns) {
  if (columns < 1 || count <= 0) return 0;
  // Rounded up to whole rows: 7 in rows of 6 gives 12.
  return (count + columns - 1) / columns * columns;
}

int firstColumns(Platform platform) { return platform == Platform::Iphone ? 1 : 2; }

int firstColumnOf(int position, int count, int columns) {
  // Fewer than one column puts every row in one; max(…, 1) keeps an empty list from dividing by 0.
  const int perColumn = columns < 1 ? count : (count + columns - 1) / columns;
  return position / std::max(perColumn, 1);
}

double maxFirstCount(const QList<model::FirstRow>& rows) {
  // An empty list gives 1, but a list of zero counts gives 0; firstCountFraction guards that case.
  if (rows.isEmpty()) return 1;
  qint64 most = rows.front().count;
  for (const model::FirstRow& row : rows) most = std::max(most, row.count);
  return double(most);
}

// Dividing by at least 1 turns all-zero counts into a share of 0.
double firstCountFraction(qint64 count, double maxCount) { return double(count) / std::max(1.0, maxCount); }

bool firstRowHasDivider(bool lastInColumn, bool selected) { return !lastInColumn && !selected; }

FirstRowLook firstRowLook(Platform platform) {
  // In FirstRowLook field order: vertical padding, icon size, name-bar spacing, name size, name
  // minimum scale, divider inset, stats minimum scale.
  if (platform == Platform::Iphone) return {6, 32, 3, 17, 0.8, 44, 1.0};
  return {7, 30, 4, 17, 1.0, 42, 0.8};
}

}  // namespace panel::cards
