// The usage chart's geometry: one slot per bar across the offered width,
// stacked parts standing on the plot's bottom edge, and the bar under a
// point. Pure functions of the chart view model and the width, in the
// chart's own coordinates (origin top-left, y downwards).
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <optional>

#include "Panel/model/chart_types.h"
#include "Panel/theme/environment.h"

namespace panel::cards {

// Sizes that differ between the two looks.
struct UsageChartLook {
  double height;          // of the whole chart, label row included
  double markBottom;      // lower end of a mark line
  double labelTop;        // top of the label row (mark and bar labels)
  double valueFontSize;   // value labels and the average label
};
UsageChartLook usageChartLook(Platform platform);

inline constexpr double kChartPadTop = 8;
inline constexpr double kChartPadBottom = 22;  // the label row
inline constexpr double kChartLabelFontSize = 14;  // mark and bar labels, both looks

// The top of a value scale: `yMax` when it is a finite number above 1, else
// 1, so a zero, negative or NaN maximum never divides by zero.
double scaleMaximum(double yMax);

// What one layout pass derives from the offered width.
struct UsageChartFrame {
  int bars = 0;
  double width = 1;       // the offered width, at least 1
  double height = 0;      // the look's chart height
  double slot = 1;        // width / bars; the whole width without bars
  double barWidth = 0;
  double padTop = kChartPadTop;
  double plotHeight = 0;  // height − padTop − padBottom
  double scale = 1;       // scaleMaximum(yMax)

  double plotBottom() const { return padTop + plotHeight; }
  // The y of a value (yPosition).
  double y(double value) const { return (1 - value / scale) * plotHeight + padTop; }
  // The left edge of bar i, centred in its slot.
  double barLeft(int i) const { return slot * 0.5 + i * slot - barWidth * 0.5; }
};

// Bar width: 0.66 of a slot for a day of 24 hours (`week` false), with no
// upper limit; 0.55 of a slot for a week of fewer than 8 bars; else 0.62;
// the last two never above 24.
UsageChartFrame usageChartFrame(double offeredWidth, int barCount, bool week, double yMax, Platform platform);

// One stacked part of a bar: the index of its key (its colour) and its
// rectangle.
struct BarPart {
  int key = 0;
  QRectF rect;
};

// One bar as drawn: its parts from the top down, the rectangle they fill,
// the radius of its two top corners and its opacity.
struct BarShape {
  QList<BarPart> parts;  // highest key first
  QRectF bounds;         // the union of the parts; empty when nothing is drawn
  double radius = 0;
  double opacity = 1;
};

// Bar i of `parts` (one figure per key). Parts above 0 are drawn; a bar whose
// figures sum past the scale is squeezed to the plot height, its parts
// keeping their proportions. `growth` scales the heights (0 before the bars
// grow in, 1 when grown). Figures that are not finite draw nothing.
BarShape barShape(const UsageChartFrame& frame, int i, const QList<double>& parts, bool dim, double growth);

// The bar under a point of the plot (the label row below never hits), or
// none; none always when there are no bars.
std::optional<int> barIndexAt(const UsageChartFrame& frame, QPointF point);

// The value labels at the right edge: every tick with a non-empty label above
// 0, and the top of each (1 under its grid line).
struct ValueLabel {
  int tick = 0;
  double top = 0;
};
QList<ValueLabel> valueLabels(const UsageChartFrame& frame, const QList<model::Tick>& ticks);

}  // namespace panel::cards
