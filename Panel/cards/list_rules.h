// The most-used list's rules: what its header line says, how long a row's
// bar is and the room it keeps for the duration, when a row gets space above
// it and a divider below, and the sizes of an app row in each look.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include "Panel/model/chart_types.h"
#include "Panel/theme/environment.h"

namespace panel::cards {

// The filter while one is set, else the note.
QString listHeaderText(const model::ListVm& list);

// A share in percent as a fraction: the whole text must be a plain decimal
// number (an optional sign, digits with an optional fraction and exponent;
// no "%", no blanks), else 0. A number that is not finite counts as 0 too.
// "35" → 0.35, "35.5" → 0.355, "35%" → 0.
double barFraction(QStringView pct);

// The room every bar of the list keeps for its duration when it is full:
// the widest duration of the list (`durationWidths`, rounded up) and the
// `gap` before it, at least kDurationReserve. One room for the whole list,
// so the bars keep their proportions and the longest duration still ends
// inside the row.
inline constexpr double kDurationReserve = 70;
double durationReserve(const QList<double>& durationWidths, double gap);

// The key the row's text line cross-fades on: name, "|", secondary text.
QString rowTextKey(const model::ListRow& row);

// Whether row `index` has space above it: every row after the first, and the
// first too when a header line stands above it.
bool rowHasTopSpace(int index, bool hasHeader);
// Whether row `index` of `count` has a divider under it: all but the last.
bool rowHasDivider(int index, int count);

// The pixel size a row's name may shrink to before it is cut: `size` scaled
// by `minimumScale`, rounded down to a whole pixel.
int nameMinimumPixelSize(double size, double minimumScale);

// The width an app row's name takes in a line `room` wide: its natural
// width, cut to what is left beside the secondary text (`subWidth` and the
// `gap` before it) when that text is shown.
double nameWidthBesideSub(double natural, double room, bool subShown, double subWidth, double gap);

// An app row's sizes in one look.
struct AppRowLook {
  double iconSize;
  double padding;          // below every row, above rows with space above
  double textBarSpacing;
  double nameSize;
  double nameMinimumScale;
  double subGap;           // between the name and the secondary text
  bool showsSub;
  bool monospacedDuration;
  double dividerInset;
};
AppRowLook appRowLook(Platform platform);

}  // namespace panel::cards
