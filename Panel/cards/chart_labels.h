// Where the charts' labels go and which of them fit. Widths are estimated
// from character counts (no text is measured), so every decision is one pass
// over the marks or bars per layout, the same on every machine. Positions
// are in the chart's own coordinates, origin top-left, y downwards.
#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <map>
#include <optional>

#include "Panel/model/chart_types.h"

namespace panel::cards {

// The number of characters a reader sees (grapheme clusters).
int characterCount(QStringView text);

// Mark position (index in `marks`) → x of that mark's label. The last
// labelled mark always gets its label, pulled left so it ends at most 4
// points past `plotWidth`; earlier ones follow left to right while each
// stands 6 points clear of the one before it and of the last one. Marks
// without a label are never placed. Estimated width: characters × fontSize ×
// 0.6 + 4; a label starts 4 points right of its mark.
std::map<int, double> markLabels(const QList<model::Mark>& marks, double slot, double plotWidth, double fontSize);

// Bar index → the label drawn under it. Labels are centred on their slots;
// one that would overlap the last kept label is dropped, except that a
// smaller whole number replaces the kept one (a month's "1" after "31")
// and is compared again with the label before. Estimated width:
// characters × fontSize × 0.62 + 4. `labels[i]` is bar i's label or none.
std::map<int, QString> barLabels(const QList<std::optional<QString>>& labels, double slot, double fontSize);

// The x of a tip box beside the pointer: 12 right of it, or 12 left of it
// when the box would pass `width`; never below 0 (a pointer x that is not a
// number counts as 0).
double tipX(double pointerX, double width, double tipWidth);

// Where the average label's top-left corner goes. `avgY` is the average
// line's y; `valueLabelTops` the tops of the value labels drawn at the right
// edge, each taken as 15 points tall. Above the line, flush right, unless a
// value label reaches into the 16 points above the line and none into the
// 16 below it (then below the line, flush right); when both bands are taken,
// above the line at the left edge.
QPointF avgLabelPosition(double avgY, const QList<double>& valueLabelTops, double chartWidth, double avgWidth);

}  // namespace panel::cards
