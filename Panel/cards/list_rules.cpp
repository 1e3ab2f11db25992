/*
 * Pure rules for the most-used list's rows, each computed from its arguments alone, with no shared
 * state and no call order.
 */
#include "Panel/cards/list_rules.h"

#include <algorithm>
#include <cmath>

#include "Panel/cards/number_text.h"

namespace panel::cards {

QString listHeaderText(const model::ListVm& list) { return list.filter ? *list.filter : list.note; }

double barFraction(QStringView pct) {
  const auto number = decimalNumber(pct);
  if (!number) return 0;
  const double v = *number / 100;
  return std::isfinite(v) ? v : 0;
}

double durationReserve(const QList<double>& durationWidths, double gap) {
  double widest = 0;
  // Widths {52.3} with gap 8 give 53 + 8 = 61, so the floor of 70 wins.
  for (double w : durationWidths) widest = std::max(widest, std::ceil(w));
  return std::max(kDurationReserve, widest + gap);
}

// A row without secondary text still gets the trailing "|".
QString rowTextKey(const model::ListRow& row) { return row.name + u'|' + row.sub.value_or(QString()); }

bool rowHasTopSpace(int index, bool hasHeader) { return index > 0 || hasHeader; }

bool rowHasDivider(int index, int count) { return index < count - 1; }

int nameMinimumPixelSize(double size, double minimumScale) {
  // Size 17 at scale 0.8 gives 13.6, floored to 13.
  return static_cast<int>(std::floor(size * minimumScale));
}

double nameWidthBesideSub(double natural, double room, bool subShown, double subWidth, double gap) {
  return std::min(natural, room - (subShown ? subWidth + gap : 0));
}

AppRowLook appRowLook(Platform platform) {
  // Values follow the field order of AppRowLook.
  if (platform == Platform::Iphone) return {32, 6, 3, 17, 0.8, 5, false, false, 44};
  return {36, 10, 5, 17, 1.0, 5, true, true, 48};
}

}  // namespace panel::cards
