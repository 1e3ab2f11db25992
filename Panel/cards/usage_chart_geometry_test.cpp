#include "Panel/cards/usage_chart_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace panel::cards {
namespace {

TEST(UsageChartFrame, BarWidthBySlotAndKind) {
  const struct {
    double width;
    int bars;
    bool week;
    double barWidth;
  } cases[] = {
      {720, 24, false, 19.8},   // a day: 0.66 of a 30-point slot
      {1440, 24, false, 39.6},  // wider than 24 points: no cap in the day view
      {350, 7, true, 24},       // a week: 0.55 × 50 = 27.5, capped at 24
      {210, 7, true, 16.5},     // 0.55 × 30
      {240, 8, true, 18.6},     // 8 bars: 0.62 × 30
      {210, 7, false, 18.6},    // not a week: 0.62
      {620, 31, true, 12.4},    // a month
      {900, 24, true, 23.25},   // 24 bars of a week kind: 0.62 × 37.5
  };
  for (const auto& c : cases) {
    const auto f = usageChartFrame(c.width, c.bars, c.week, 10, Platform::Mac);
    EXPECT_DOUBLE_EQ(f.barWidth, c.barWidth) << c.width << " " << c.bars;
  }
}

TEST(UsageChartFrame, LooksAndScale) {
  const auto mac = usageChartFrame(300, 3, true, 0, Platform::Mac);
  EXPECT_DOUBLE_EQ(mac.plotHeight, 170);
  EXPECT_DOUBLE_EQ(mac.plotBottom(), 178);
  const auto phone = usageChartFrame(300, 3, true, 0, Platform::Iphone);
  EXPECT_DOUBLE_EQ(phone.plotHeight, 120);
  EXPECT_DOUBLE_EQ(usageChartLook(Platform::Iphone).labelTop, 131);
  // A maximum below 1, zero, NaN or infinite scales to 1, never divides by 0.
  for (double yMax : {0.0, 0.5, -3.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    const auto f = usageChartFrame(300, 3, true, yMax, Platform::Mac);
    EXPECT_DOUBLE_EQ(f.scale, 1);
    EXPECT_DOUBLE_EQ(f.y(1), 8);
    EXPECT_DOUBLE_EQ(f.y(0), 178);
  }
  EXPECT_DOUBLE_EQ(usageChartFrame(300, 3, true, 3600, Platform::Mac).y(1800), 93);
  // No bars: one slot the whole width; a width below 1 counts as 1.
  EXPECT_DOUBLE_EQ(usageChartFrame(300, 0, true, 10, Platform::Mac).slot, 300);
  EXPECT_DOUBLE_EQ(usageChartFrame(0, 0, true, 10, Platform::Mac).width, 1);
  EXPECT_DOUBLE_EQ(usageChartFrame(std::nan(""), 4, true, 10, Platform::Mac).slot, 0.25);
}

TEST(BarShape, StacksPartsFromTheBaselineUp) {
  // 3 bars over 300 points, scale 100, plot 170 high from y 8.
  const auto f = usageChartFrame(300, 3, true, 100, Platform::Mac);
  const auto bar = barShape(f, 1, {20, 0, 30, -5}, false, 1);
  ASSERT_EQ(bar.parts.size(), 2);
  EXPECT_EQ(bar.parts[0].key, 2);  // the highest key on top
  EXPECT_EQ(bar.parts[1].key, 0);
  const double left = 150 - f.barWidth / 2;
  EXPECT_EQ(bar.parts[1].rect, QRectF(left, 178 - 34, f.barWidth, 34));
  EXPECT_EQ(bar.parts[0].rect, QRectF(left, 178 - 85, f.barWidth, 51));
  EXPECT_EQ(bar.bounds, QRectF(left, 93, f.barWidth, 85));
  EXPECT_DOUBLE_EQ(bar.radius, 7);
  EXPECT_DOUBLE_EQ(bar.opacity, 1);
  EXPECT_DOUBLE_EQ(barShape(f, 1, {20}, true, 1).opacity, 0.35);
}

TEST(BarShape, SqueezeRadiusGrowthAndBadFigures) {
  const auto f = usageChartFrame(300, 3, true, 100, Platform::Mac);
  // Parts summing past the scale reach exactly the top, in proportion.
  const auto over = barShape(f, 0, {150, 50}, false, 1);
  EXPECT_DOUBLE_EQ(over.bounds.top(), 8);
  EXPECT_DOUBLE_EQ(over.parts[1].rect.height(), 127.5);
  // The radius never passes 0.38 of the width or the bar's own height.
  const auto thin = usageChartFrame(30, 3, true, 100, Platform::Mac);  // bars 5.5 wide
  EXPECT_DOUBLE_EQ(barShape(thin, 0, {50}, false, 1).radius, 0.38 * 5.5);
  EXPECT_DOUBLE_EQ(barShape(f, 0, {1}, false, 1).radius, 1.7);
  // All zero: nothing drawn, no radius.
  const auto zero = barShape(f, 0, {0, 0}, false, 1);
  EXPECT_TRUE(zero.parts.isEmpty());
  EXPECT_TRUE(zero.bounds.isEmpty());
  EXPECT_DOUBLE_EQ(zero.radius, 0);
  // Before growing in every height is 0; halfway, half.
  EXPECT_TRUE(barShape(f, 0, {50}, false, 0).bounds.isEmpty());
  EXPECT_DOUBLE_EQ(barShape(f, 0, {50}, false, 0.5).bounds.height(), 42.5);
  // A NaN or infinite figure draws nothing rather than a broken rectangle.
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  const auto bad = barShape(f, 0, {nan, 20}, false, 1);
  EXPECT_DOUBLE_EQ(bad.bounds.height(), 34);
  for (const auto& shape : {barShape(f, 0, {inf, 20}, false, 1), barShape(f, 0, {20}, false, nan)}) {
    for (const BarPart& part : shape.parts) EXPECT_TRUE(std::isfinite(part.rect.height()));
    EXPECT_DOUBLE_EQ(shape.radius, 0);
  }
}

TEST(BarIndex, PlotHitsLabelRowAndOutsideDoNot) {
  const auto f = usageChartFrame(300, 3, true, 100, Platform::Mac);
  const struct {
    QPointF p;
    std::optional<int> index;
  } cases[] = {
      {{0, 0}, 0},      {{99.9, 100}, 0}, {{100, 177.9}, 1}, {{299.9, 50}, 2},
      {{300, 50}, {}},  {{-0.1, 50}, {}}, {{150, 178}, {}},  {{150, -1}, {}},
      {{std::nan(""), 50}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(barIndexAt(f, c.p), c.index) << c.p.x() << "," << c.p.y();
  EXPECT_EQ(barIndexAt(usageChartFrame(300, 0, true, 100, Platform::Mac), {10, 10}), std::nullopt);
}

TEST(ValueLabels, OnlyNonEmptyLabelsAboveZero) {
  const auto f = usageChartFrame(300, 3, true, 100, Platform::Mac);
  const QList<model::Tick> ticks{{0, "0h", {}}, {50, "", {}}, {50, "50", {}}, {100, "100", {}}};
  const auto labels = valueLabels(f, ticks);
  ASSERT_EQ(labels.size(), 2);
  EXPECT_EQ(labels[0].tick, 2);
  EXPECT_DOUBLE_EQ(labels[0].top, 94);
  EXPECT_DOUBLE_EQ(labels[1].top, 9);
}

}  // namespace
}  // namespace panel::cards
