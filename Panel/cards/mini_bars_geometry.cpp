/*
 * Lays out the pickups mini chart: miniBarsFrame derives the plot, slot and bar sizes once per
 * width, and the other functions read that frame to place bars, hover index and marker. Ticks and
 * frame both scale by scaleMaximum, so grid lines and bars agree.
 */
#include "Panel/cards/mini_bars_geometry.h"

#include <algorithm>
#include <cmath>

#include "Panel/cards/usage_chart_geometry.h"
#include "util/saturating.h"

namespace panel::cards {

std::array<MiniTick, 5> miniBarsTicks(double yMax) {
  const double y = scaleMaximum(yMax);
  // A scale of 5 puts the middle line at 3, not 2.5.
  const double middle = std::round(y / 2);  // halves away from zero
  return {{{0, QStringLiteral("0")},
           {0.25 * y, std::nullopt},
           {middle, QString::number(util::saturating_i64(middle))},
           {3 * y * 0.25, std::nullopt},
           {y, QString::number(util::saturating_i64(y))}}};
}

MiniBarsFrame miniBarsFrame(double offeredWidth, int barCount, double yMax, double height, double padTop,
                            double labelsWidth, bool hasMarker) {
  MiniBarsFrame f;
  f.bars = std::max(barCount, 0);
  f.height = height;
  f.padTop = padTop;
  f.scale = scaleMaximum(yMax);
  const double plot = offeredWidth - labelsWidth - 6;
  f.plotWidth = plot > 1 ? plot : 1;  // also when the width is not a number
  // With no bars it divides by 1, so one slot spans the whole plot.
  f.slot = f.plotWidth / std::max(f.bars, 1);
  // A slot of 30 would give 18, capped at 14.
  f.barWidth = std::min(0.6 * f.slot, 14.0);
  f.bottomReserve = hasMarker ? 32 : 22;
  f.plotHeight = height - padTop - f.bottomReserve;
  return f;
}

QRectF miniBarRect(const MiniBarsFrame& frame, int i, double value, double growth) {
  double h = value / frame.scale * frame.plotHeight * growth;
  // The negated test also catches NaN, and infinite heights fall to 0 as well.
  if (!(h > 0) || !std::isfinite(h)) h = 0;
  return {frame.barLeft(i), frame.baseline() - h, frame.barWidth, h};
}

double miniBarRadius(const MiniBarsFrame& frame, double barHeight) {
  return std::min(barHeight, std::min(4.0, 0.4 * frame.barWidth));
}

bool gridLabelShown(double lineY, std::optional<double> averageY) {
  return !averageY || std::abs(lineY - *averageY) > 14;
}

std::optional<int> miniBarIndexAt(const MiniBarsFrame& frame, QPointF point) {
  if (frame.bars <= 0) return std::nullopt;
  // Written as a negated conjunction so a NaN coordinate counts as outside.
  if (!(point.x() >= 0 && point.x() < frame.plotWidth && point.y() >= 0 && point.y() < frame.baseline())) {
    return std::nullopt;
  }
  // Clamped to the last bar in case the division lands exactly on the bar count.
  return std::min(frame.bars - 1, util::saturating_i32(point.x() / frame.slot));
}

double miniTipY(double pointerY, double tipHeight) {
  const double y = pointerY - tipHeight - 8;
  return y > 0 ? y : 0;
}

std::optional<QPointF> markerPosition(const MiniBarsFrame& frame, std::optional<int> marker) {
  if (!marker || *marker < 0 || *marker >= frame.bars) return std::nullopt;
  // One point in from the slot's left edge, 2 below the baseline.
  return QPointF(*marker * frame.slot + 1, frame.baseline() + 2);
}

}  // namespace panel::cards
