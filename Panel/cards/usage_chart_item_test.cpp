/*
 * Shows UsageChartItem in a Stage window with the month dashboard and checks the bar geometry
 * through shownBars, pixels through a grab, the grow-in motion, tips and clicks through synthetic
 * mouse events, and charts that are empty or full of NaN. Each test builds its own stage and item,
 * so none depends on another's state.
 */
#include "Panel/cards/usage_chart_item.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QStyleHints>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "Panel/cards/testing/stage.h"
#include "Panel/testing/qt_support.h"

namespace panel::cards {
namespace {

using testing::monthDashboard;
using testing::near;
using testing::over;
using testing::pixelAt;
using testing::Stage;

// The horizontal centre of bar i at a chosen y, for pointing and sampling pixels.
QPointF barCentre(const UsageChartFrame& f, int i, double y) { return {f.barLeft(i) + f.barWidth / 2, y}; }

TEST(UsageChartItem, DrawsTheMonthAtItsFinalHeightsWithDimBarsFaded) {
  Stage stage;
  UsageChartItem chart;
  chart.setChart(monthDashboard().chart);
  stage.show(chart, 420);
  const UsageChartFrame f = chart.frame();
  // A width of 420 holds the month's 31 bars, and 200 is the Mac look's height.
  ASSERT_EQ(f.bars, 31);
  EXPECT_DOUBLE_EQ(chart.height(), 200);

  // Bar 14 (the 15th) is the one not dimmed; its parts stand on y = 178.
  const QList<BarShape> bars = chart.shownBars();
  const BarShape& bar = bars[14];
  // The sum of bar 14's parts; the expected height is that sum over the chart's scale of 43200,
  // times the 170-point plot.
  const double sum = 3600 + 15 * 37.5 + 2400 + 15 + 0 + 600;
  EXPECT_NEAR(bar.bounds.height(), sum / 43200 * 170, 1e-9);
  EXPECT_DOUBLE_EQ(bar.bounds.bottom(), 178);
  // The last part drawn is key 0, the lowest, which stands on the baseline.
  EXPECT_EQ(bar.parts.back().key, 0);

  const QImage image = stage.grab();
  const QColor social("#ff2d55");
  // Two points above the baseline of bar 14 lies its bottom part's colour.
  EXPECT_TRUE(near(pixelAt(image, barCentre(f, 14, 176)), social)) << pixelAt(image, barCentre(f, 14, 176)).name().toStdString();
  // A dimmed bar at 35 % over the card.
  EXPECT_TRUE(near(pixelAt(image, barCentre(f, 0, 176)), over(social, 0.35, Qt::white)))
      << pixelAt(image, barCentre(f, 0, 176)).name().toStdString();
  // Above the bar: the ground. A grid line at 3h (y 135.5) between bars.
  EXPECT_TRUE(near(pixelAt(image, barCentre(f, 14, 120)), Qt::white));
  // The 3h tick is at 178 − 10800 / 43200 × 170 = 135.5; just left of bar 3 is the gap between
  // bars, where only the line shows.
  EXPECT_TRUE(near(pixelAt(image, QPointF(f.barLeft(3) - 1, 135)), palette::separatorColor.resolve(Appearance::Light)))
      << pixelAt(image, QPointF(f.barLeft(3) - 1, 135)).name().toStdString();
}

TEST(UsageChartItem, BarsGrowInUnlessStill) {
  Stage stage;
  UsageChartItem growing;
  // A grow time makes the first frame draw empty bars, which then grow until bar 14 passes 28
  // points.
  growing.setProperty("growMs", 400);
  growing.setChart(monthDashboard().chart);
  stage.show(growing, 420);
  for (const BarShape& bar : growing.shownBars()) EXPECT_TRUE(bar.bounds.isEmpty());
  EXPECT_TRUE(panel::testing::spinUntil([&] { return growing.shownBars()[14].bounds.height() > 28; }));

  // Without a grow time the final heights show from the first frame.
  UsageChartItem still;  // no motion: the final heights from the first frame
  still.setChart(monthDashboard().chart);
  stage.show(still, 420);
  EXPECT_GT(still.shownBars()[14].bounds.height(), 28);
}

TEST(UsageChartItem, HoverShowsTheTipAndAClickSendsTheBarOnce) {
  Stage stage;
  UsageChartItem chart;
  chart.setChart(monthDashboard().chart);
  stage.show(chart, 420);
  QSignalSpy clicked(&chart, &UsageChartItem::barClicked);
  const UsageChartFrame f = chart.frame();

  const QPoint onBar = barCentre(f, 5, 100).toPoint();
  QTest::mouseMove(&stage.window(), onBar);
  EXPECT_EQ(chart.hoveredBar(), 5);
  ASSERT_TRUE(chart.tip()->shown());
  EXPECT_EQ(chart.tip()->content().front().left, monthDashboard().chart.bars[5].tip.title);
  // 12 right of the pointer, 10 above it.
  EXPECT_EQ(chart.tip()->boxPosition(), QPointF(onBar.x() + 12, onBar.y() - 10));

  // Near the right edge the tip flips to the left of the pointer.
  const QPoint right = barCentre(f, 30, 100).toPoint();
  QTest::mouseMove(&stage.window(), right);
  EXPECT_EQ(chart.hoveredBar(), 30);
  // On the last bar the box would pass the right edge, so it moves left: pointer x minus box width
  // minus 12.
  EXPECT_DOUBLE_EQ(chart.tip()->boxPosition().x(), right.x() - chart.tip()->boxSize().width() - 12);

  QTest::mouseMove(&stage.window(), onBar);
  QTest::mouseClick(&stage.window(), Qt::LeftButton, {}, onBar);
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked.front().front().toInt(), 5);
  // Releasing clears the hover, so the tip hides at once.
  EXPECT_EQ(chart.hoveredBar(), -1);
  EXPECT_FALSE(chart.tip()->shown());
  // Resting there keeps the tip hidden through the next frames; a move shows it.
  stage.grab();
  panel::testing::drainEvents();
  EXPECT_FALSE(chart.tip()->shown());
  QTest::mouseMove(&stage.window(), onBar + QPoint(1, 0));
  EXPECT_TRUE(chart.tip()->shown());

  // The label row below the plot never hits.
  QTest::mouseClick(&stage.window(), Qt::LeftButton, {}, QPoint(onBar.x(), 190));
  EXPECT_EQ(clicked.count(), 1);
  QTest::mouseMove(&stage.window(), QPoint(onBar.x(), 190));
  EXPECT_EQ(chart.hoveredBar(), -1);
}

TEST(UsageChartItem, ASweepAcrossTheBarsIsNoClick) {
  Stage stage;
  UsageChartItem chart;
  chart.setChart(monthDashboard().chart);
  stage.show(chart, 420);
  QSignalSpy clicked(&chart, &UsageChartItem::barClicked);
  const UsageChartFrame f = chart.frame();
  const QPoint bar5 = barCentre(f, 5, 100).toPoint();
  const QPoint bar9 = barCentre(f, 9, 100).toPoint();
  // The same drag distance that click_ uses.
  const int drag = QGuiApplication::styleHints()->startDragDistance();

  // Pressed on one bar, released on another.
  QTest::mousePress(&stage.window(), Qt::LeftButton, {}, bar5);
  QTest::mouseMove(&stage.window(), bar9);
  QTest::mouseRelease(&stage.window(), Qt::LeftButton, {}, bar9);
  // Swept away and back: the release lands on the pressed bar, still a drag.
  QTest::mousePress(&stage.window(), Qt::LeftButton, {}, bar5);
  QTest::mouseMove(&stage.window(), bar9);
  QTest::mouseMove(&stage.window(), bar5);
  QTest::mouseRelease(&stage.window(), Qt::LeftButton, {}, bar5);
  EXPECT_EQ(clicked.count(), 0);

  // A hand that shakes less than the drag distance still clicks.
  QTest::mousePress(&stage.window(), Qt::LeftButton, {}, bar5);
  // Half the drag distance stays within it, so this press still clicks bar 5.
  QTest::mouseMove(&stage.window(), bar5 + QPoint(0, drag / 2));
  QTest::mouseRelease(&stage.window(), Qt::LeftButton, {}, bar5 + QPoint(0, drag / 2));
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked.front().front().toInt(), 5);
}

TEST(UsageChartItem, AHoveredBarThatGoesAwayShowsNoTip) {
  Stage stage;
  UsageChartItem chart;
  chart.setChart(monthDashboard().chart);
  stage.show(chart, 420);
  QTest::mouseMove(&stage.window(), barCentre(chart.frame(), 30, 100).toPoint());
  ASSERT_EQ(chart.hoveredBar(), 30);
  model::ChartVm week = monthDashboard().chart;
  // Cutting to 7 bars removes the hovered bar 30, which must clear the hover and the tip.
  week.bars.resize(7);
  chart.setChart(week);
  EXPECT_EQ(chart.hoveredBar(), -1);
  EXPECT_FALSE(chart.tip()->shown());
}

TEST(UsageChartItem, EmptyAndBrokenChartsDrawAnEmptyCard) {
  const double nan = std::nan("");
  model::ChartVm none;  // no bars, no ticks, yMax 0
  model::ChartVm broken = monthDashboard().chart;
  broken.yMax = nan;
  broken.bars[3].parts = {nan, std::numeric_limits<double>::infinity()};
  broken.marks = QList<model::Mark>{{nan, QString("x")}};
  broken.avg->v = nan;
  for (const model::ChartVm& c : {none, broken}) {
    Stage stage;
    UsageChartItem chart;
    chart.setChart(c);
    stage.show(chart, 420);
    QSignalSpy clicked(&chart, &UsageChartItem::barClicked);
    // paint is called straight on an image so that NaN and infinite values go through every
    // drawing step.
    QImage image(420, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    chart.paint(&painter);
    for (const BarShape& bar : chart.shownBars()) {
      for (const BarPart& part : bar.parts) EXPECT_TRUE(std::isfinite(part.rect.height()));
    }
    QTest::mouseClick(&stage.window(), Qt::LeftButton, {}, QPoint(60, 100));
    // The broken chart still has bars, so x 60 hits one; the empty chart has nothing to click.
    EXPECT_EQ(clicked.count(), c.bars.isEmpty() ? 0 : 1);
  }
}

}  // namespace
}  // namespace panel::cards
