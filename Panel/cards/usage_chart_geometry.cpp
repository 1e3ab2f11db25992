/*
 * Lays out the usage chart. usageChartFrame turns the offered width, bar count and maximum into
 * slots, bar widths and a value scale. barShape stacks one bar's parts upward from the plot's
 * bottom using that frame. barIndexAt maps a point back to a slot. valueLabels places tick labels
 * through the frame's y mapping. Each call works from the one frame of the current layout pass.
 */
#include "Panel/cards/usage_chart_geometry.h"

#include <algorithm>
#include <cmath>

#include "util/saturating.h"

namespace panel::cards {

UsageChartLook usageChartLook(Platform platform) {
  if (platform == Platform::Iphone) return {150, 146, 131, 12};
  return {200, 196, 181, 14};
}

double scaleMaximum(double yMax) { return std::isfinite(yMax) && yMax > 1 ? yMax : 1; }

UsageChartFrame usageChartFrame(double offeredWidth, int barCount, bool week, double yMax, Platform platform) {
  UsageChartFrame f;
  f.bars = std::max(barCount, 0);
  f.width = std::isfinite(offeredWidth) && offeredWidth > 1 ? offeredWidth : 1;
  f.height = usageChartLook(platform).height;
  // Seven bars over a width of 350 give slots of 50, and the week rule gives min(24, 27.5) = 24.
  f.slot = f.bars > 0 ? f.width / f.bars : f.width;
  if (!week && f.bars == 24) {
    f.barWidth = 0.66 * f.slot;  // the day view: wider bars, no cap
  } else if (week && f.bars < 8) {
    f.barWidth = std::min(24.0, 0.55 * f.slot);
  } else {
    f.barWidth = std::min(24.0, 0.62 * f.slot);
  }
  // The plot is the chart height less 8 above and 22 below, so the iPhone's 150 leaves 120.
  f.plotHeight = f.height - kChartPadTop - kChartPadBottom;
  f.scale = scaleMaximum(yMax);
  return f;
}

BarShape barShape(const UsageChartFrame& frame, int i, const QList<double>& parts, bool dim, double growth) {
  BarShape shape;
  shape.opacity = dim ? 0.35 : 1;

  double sum = 0;
  for (double p : parts) sum += p;
  // A bar whose parts sum past the scale shrinks to fit: parts 6 and 4 on a scale of 5 squeeze by
  // 0.5.
  const double squeeze = sum > 1 ? std::min(1.0, frame.scale / sum) : 1;
  // A growth that is not finite counts as 0, which draws an empty bar.
  const double basis = frame.plotHeight * (std::isfinite(growth) ? growth : 0);
  const double unit = squeeze * basis / frame.scale;

  // Heights from the lowest key up; drawn top down.
  double total = 0;
  QList<BarPart> upward;
  for (int k = 0; k < parts.size(); ++k) {
    // The negated test skips zero, negative and NaN parts; each part that is kept keeps its key
    // index.
    if (!(parts[k] > 0)) continue;
    double h = unit * parts[k];
    if (!std::isfinite(h) || h < 0) h = 0;
    upward.push_back({k, QRectF(0, 0, frame.barWidth, h)});
    total += h;
  }
  const double left = frame.barLeft(i);
  double y = frame.plotBottom();
  for (BarPart& part : upward) {
    // Each part sits on top of the one below it, so y climbs from the plot's bottom.
    y -= part.rect.height();
    part.rect.moveTo(left, y);
  }
  shape.parts.reserve(upward.size());
  // Reversed so the highest key comes first, in the top-down drawing order.
  for (auto it = upward.rbegin(); it != upward.rend(); ++it) shape.parts.push_back(*it);
  if (total > 0) {
    shape.bounds = QRectF(left, frame.plotBottom() - total, frame.barWidth, total);
    // The radius is at most 7, at most 0.38 of the bar width, and never more than the bar's
    // height, so a short bar gets small corners.
    shape.radius = std::min({7.0, 0.38 * frame.barWidth, total});
  }
  return shape;
}

std::optional<int> barIndexAt(const UsageChartFrame& frame, QPointF point) {
  if (frame.bars <= 0) return std::nullopt;
  if (!(point.x() >= 0 && point.x() < frame.width && point.y() >= 0 && point.y() < frame.plotBottom())) {
    return std::nullopt;
  }
  const auto index = util::saturating_i32(point.x() / frame.slot);
  // min keeps a point in the last sliver of the width on the last bar.
  return std::min(frame.bars - 1, index);
}

QList<ValueLabel> valueLabels(const UsageChartFrame& frame, const QList<model::Tick>& ticks) {
  QList<ValueLabel> out;
  for (int i = 0; i < ticks.size(); ++i) {
    if (ticks[i].label.isEmpty() || !(ticks[i].v > 0)) continue;
    // Each label's top sits 1 below its tick's grid line, as mapped by frame.y.
    out.push_back({i, frame.y(ticks[i].v) + 1});
  }
  return out;
}

}  // namespace panel::cards
