#include "Panel/cards/mini_bars_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Panel/cards/chart_labels.h"

namespace panel::cards {
namespace {

TEST(MiniBarsTicks, FiveLinesThreeLabels) {
  const struct {
    double yMax;
    std::array<double, 5> values;
    const char* middle;
    const char* top;
  } cases[] = {
      {0, {0, 0.25, 1, 0.75, 1}, "1", "1"},  // the scale is at least 1; y / 2 rounds to 1
      {7, {0, 1.75, 4, 5.25, 7}, "4", "7"},  // 3.5 rounds away from zero
      {7.5, {0, 1.875, 4, 5.625, 7.5}, "4", "7"},
      {240, {0, 60, 120, 180, 240}, "120", "240"},
      {std::nan(""), {0, 0.25, 1, 0.75, 1}, "1", "1"},
  };
  for (const auto& c : cases) {
    const auto ticks = miniBarsTicks(c.yMax);
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(ticks[i].value, c.values[i]) << c.yMax << " " << i;
    EXPECT_EQ(ticks[0].label, QString("0"));
    EXPECT_EQ(ticks[1].label, std::nullopt);
    EXPECT_EQ(ticks[2].label, QString(c.middle));
    EXPECT_EQ(ticks[3].label, std::nullopt);
    EXPECT_EQ(ticks[4].label, QString(c.top));
  }
}

TEST(MiniBarsFrame, PlotBesideTheLabelsAndAboveTheReserve) {
  const auto f = miniBarsFrame(266, 24, 240, 110, 8, 20, false);
  EXPECT_DOUBLE_EQ(f.plotWidth, 240);
  EXPECT_DOUBLE_EQ(f.slot, 10);
  EXPECT_DOUBLE_EQ(f.barWidth, 6);
  EXPECT_DOUBLE_EQ(f.plotHeight, 80);
  EXPECT_DOUBLE_EQ(f.baseline(), 88);
  // A marker's presence takes 10 more points, wherever it points.
  const auto marked = miniBarsFrame(266, 24, 240, 110, 8, 20, true);
  EXPECT_DOUBLE_EQ(marked.plotHeight, 70);
  EXPECT_DOUBLE_EQ(marked.baseline(), 78);
  // Wide slots cap bars at 14; no bars: one slot the plot's width.
  EXPECT_DOUBLE_EQ(miniBarsFrame(266, 7, 10, 110, 8, 20, false).barWidth, 14);
  EXPECT_DOUBLE_EQ(miniBarsFrame(266, 0, 10, 110, 8, 20, false).slot, 240);
  // A width too small (or unknown) still leaves a plot of 1.
  EXPECT_DOUBLE_EQ(miniBarsFrame(10, 3, 10, 110, 8, 20, false).plotWidth, 1);
  EXPECT_DOUBLE_EQ(miniBarsFrame(std::nan(""), 3, 10, 110, 8, 20, false).plotWidth, 1);
}

TEST(MiniBarRect, StandsOnTheBaselineNotClipped) {
  const auto f = miniBarsFrame(266, 24, 240, 110, 8, 20, false);
  EXPECT_EQ(miniBarRect(f, 0, 120, 1), QRectF(2, 48, 6, 40));
  EXPECT_EQ(miniBarRect(f, 23, 480, 1), QRectF(232, -72, 6, 160));  // above the top
  EXPECT_DOUBLE_EQ(miniBarRect(f, 0, 120, 0).height(), 0);           // not grown yet
  for (double bad : {-5.0, std::nan("")}) EXPECT_DOUBLE_EQ(miniBarRect(f, 0, bad, 1).height(), 0);
  EXPECT_DOUBLE_EQ(miniBarRadius(f, 40), 2.4);  // 0.4 × 6
  EXPECT_DOUBLE_EQ(miniBarRadius(f, 1), 1);
  EXPECT_DOUBLE_EQ(miniBarRadius(miniBarsFrame(266, 7, 10, 110, 8, 20, false), 40), 4);
}

TEST(MiniBarsLabels, GridLabelYieldsToTheAverage) {
  EXPECT_TRUE(gridLabelShown(50, std::nullopt));
  EXPECT_FALSE(gridLabelShown(50, 64));
  EXPECT_FALSE(gridLabelShown(50, 36));
  EXPECT_TRUE(gridLabelShown(50, 64.5));
}

TEST(MiniBarsHover, IndexTipAndMarker) {
  const auto f = miniBarsFrame(266, 24, 240, 110, 8, 20, false);
  EXPECT_EQ(miniBarIndexAt(f, {0, 0}), 0);       // the area above the bars counts
  EXPECT_EQ(miniBarIndexAt(f, {239.9, 87.9}), 23);
  EXPECT_EQ(miniBarIndexAt(f, {240, 50}), std::nullopt);  // the label column
  EXPECT_EQ(miniBarIndexAt(f, {100, 88}), std::nullopt);  // below the baseline
  EXPECT_EQ(miniBarIndexAt(miniBarsFrame(266, 0, 10, 110, 8, 20, false), {5, 5}), std::nullopt);

  EXPECT_DOUBLE_EQ(tipX(230, f.plotWidth, 60), 158);  // flips near the right edge
  EXPECT_DOUBLE_EQ(tipX(10, f.plotWidth, 60), 22);
  EXPECT_DOUBLE_EQ(miniTipY(50, 30), 12);
  EXPECT_DOUBLE_EQ(miniTipY(20, 30), 0);  // never above the chart

  const auto marked = miniBarsFrame(266, 24, 240, 110, 8, 20, true);
  EXPECT_EQ(markerPosition(marked, 7), QPointF(71, 80));
  EXPECT_EQ(markerPosition(marked, 24), std::nullopt);
  EXPECT_EQ(markerPosition(marked, -1), std::nullopt);
  EXPECT_EQ(markerPosition(marked, std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace panel::cards
