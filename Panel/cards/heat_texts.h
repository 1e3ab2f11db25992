// Every text of the heat map, cut to its column and placed once per layout
// (a new distribution, width or look), so a paint only draws finished glyph
// runs: measuring and eliding hundreds of labels, sums and peaks on every
// paint would take most of a frame for a long map. Also the badge plates
// and icon squares of the label column, and the room the right column's
// texts want.
#pragma once

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QStaticText>

#include "Panel/cards/heat_geometry.h"
#include "Panel/model/dist_types.h"
#include "Panel/theme/environment.h"

namespace panel::cards {

enum class Ink { Primary, Secondary, Tertiary };

// A text at its top-left corner, in one of the layout's fonts and inks.
struct PlacedText {
  QStaticText text;
  QPointF at;
  int font = 0;  // index into HeatTexts::fonts
  Ink ink = Ink::Primary;
};

struct HeatTexts {
  QList<QFont> fonts;
  QList<PlacedText> texts;  // grouped by font and ink
  QList<QRectF> badges;     // the plates behind the badges
  double badgeRadius = 0;
  QList<std::pair<int, QRectF>> icons;  // row index and the icon's square
};

// The widest text of the right column as it lays out at kHeatSmallFont: a
// row's sum (in hours on the iPhone look) and, on the Mac look, the space
// and its peak after it, or the peak header. 0 when only the `empty` text
// shows.
double heatRightTextWidth(const model::Dist& dist, Platform platform);

// The texts of `dist` laid out in `grid` on the look `platform`: the hour
// labels and peak header, then per row the label column (the total's label,
// an icon and name, or a badge and first word) and the sum and peak.
HeatTexts layoutHeatTexts(const model::Dist& dist, const HeatGridLayout& grid, Platform platform);

}  // namespace panel::cards
