// The time-of-day card's slice rows: the name and hours in a slice's title,
// the short top-app text of the iPhone look, the six-segment fill bar, and
// the sizes of a slice row in each look.
#pragma once

#include <QString>
#include <optional>

#include "Panel/theme/environment.h"

namespace panel::cards {

// A slice title cut at its em spaces (U+2003): the name, and the hours when
// there is a second piece (later pieces are not shown).
struct SliceTitle {
  QString name;
  std::optional<QString> hours;
  friend bool operator==(const SliceTitle&, const SliceTitle&) = default;
};
SliceTitle sliceTitle(const QString& title);

// The iPhone look's top-app text: a trailing percentage word dropped (the
// text holds a space and ends with "%"), then the short app name.
QString shortSub(const QString& sub);

inline constexpr int kFillSegments = 6;
// The fill bar's level: fill × 6 up to 6 for a fill above 0; 0 for none, 0,
// negative or not a number.
double fillLevel(std::optional<double> fill);
// How much of segment i (0 to 5) is filled: level − i, within 0 … 1.
double segmentShare(double level, int segment);
// The bar's accessibility text: "3.5 / 6 h".
QString fillLabel(double level);

// A slice row's sizes in one look.
struct SliceRowLook {
  double spacing;
  double nameWidth;       // the name column
  double titleWidth;      // the whole title block (Mac look)
  double valueWidth;      // the total's column (Mac look)
  double minSpacer;       // before the fill bar
  double fillBarWidth;
  bool showsHours;
  bool showsValue;
  bool showsIcon;
  bool shortensSub;
};
SliceRowLook sliceRowLook(Platform platform);

}  // namespace panel::cards
