/*
 * Pure helpers for the time-of-day card's slice rows: title splitting, the iPhone top-app text,
 * the fill bar's level, share and label, and per-look row sizes.
 */
#include "Panel/cards/slice_rules.h"

#include <QStringList>
#include <algorithm>

#include "Panel/cards/short_name.h"

namespace panel::cards {

SliceTitle sliceTitle(const QString& title) {
  const QStringList pieces = title.split(QChar(0x2003));
  // split always returns at least one piece, so front() exists; an empty title gives an empty name
  // and no hours.
  SliceTitle out{pieces.front(), std::nullopt};
  if (pieces.size() >= 2) out.hours = pieces[1];
  return out;
}

QString shortSub(const QString& sub) {
  QString base = sub;
  if (sub.contains(u' ') && sub.endsWith(u'%')) base = sub.first(sub.lastIndexOf(u' '));
  return shortName(Platform::Iphone, base);
}

double fillLevel(std::optional<double> fill) {
  if (!fill || !(*fill > 0)) return 0;
  // A fill of 0.5 gives level 3; a fill of 1.2 would give 7.2 and is capped at 6.
  return std::min(*fill * 6, 6.0);
}

double segmentShare(double level, int segment) { return std::clamp(level - segment, 0.0, 1.0); }

QString fillLabel(double level) { return QString::asprintf("%.1f / 6 h", level); }

SliceRowLook sliceRowLook(Platform platform) {
  if (platform == Platform::Iphone) return {6, 74, 74, 0, 8, 60, false, false, false, true};
  return {10, 74, 150, 88, 16, 150, true, true, true, false};
}

}  // namespace panel::cards
