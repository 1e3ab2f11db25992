/*
 * Shows MiniBarsItem on a test Stage and checks pixels, hover state and tips. Expected positions
 * come from the same geometry functions the item uses, such as frame, miniBarRect and
 * markerPosition, so the tests follow the layout rather than fixed coordinates. Each chart is
 * built from the shared dashboard's pickups, and FillBarItem's segmented fill is checked at the
 * end.
 */
#include "Panel/cards/mini_bars_item.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include "Panel/cards/chart_paint.h"
#include "Panel/cards/fill_bar_item.h"
#include "Panel/cards/testing/stage.h"
#include "Panel/testing/qt_support.h"

namespace panel::cards {
namespace {

using testing::monthDashboard;
using testing::near;
using testing::over;
using testing::pixelAt;
using testing::Stage;

// A day of pickups: hour h has h pickups, the first at 07:42, tinted orange.
model::Pickups dayPickups() {
  // Returned by value, so each test can edit its own copy of the shared fixture.
  model::Pickups p = *monthDashboard().pickups;
  return p;
}

TEST(MiniBarsItem, HoursOfADayWithTheFirstPickupsArrow) {
  Stage stage;
  MiniBarsItem bars;
  model::Pickups p = dayPickups();
  p.firstPickup = "07:42";
  // setSpec is given the chart directly, skipping the QVariant inputs and recompute.
  bars.setSpec(pickupsBars(p, {}, u"day"));
  stage.show(bars, 400);
  ASSERT_TRUE(bars.hasChart());
  // The height is the implicit height set for a chart.
  EXPECT_DOUBLE_EQ(bars.height(), 110);
  const MiniBarsFrame f = bars.frame();
  // The plot leaves the measured label column plus a gap of 6 at the right.
  EXPECT_DOUBLE_EQ(f.plotWidth, 400 - bars.labelsWidth() - 6);
  // 22 below the plot without a marker, 10 more for the arrow (geometry tests: plot height 80
  // against 70).
  EXPECT_DOUBLE_EQ(f.bottomReserve, 32);  // the arrow's room
  const QImage image = stage.grab();
  const QColor orange("#ff9500");
  // Hour 23 (230 pickups of 240) reaches near the top.
  const QRectF last = miniBarRect(f, 23, 230, 1);
  EXPECT_TRUE(near(pixelAt(image, last.center()), orange)) << pixelAt(image, last.center()).name().toStdString();
  // The arrow under the eighth bar (hour 7).
  const QPointF arrow = *markerPosition(f, 7) + QPointF(kFirstPickupMarkSize / 2, kFirstPickupMarkSize / 2);
  EXPECT_TRUE(near(pixelAt(image, arrow), palette::tertiaryText.resolve(Appearance::Light), 30));
  // Under hour 6 there is no arrow, only the white background.
  EXPECT_TRUE(near(pixelAt(image, *markerPosition(f, 6) + QPointF(4.5, 4.5)), Qt::white, 2));
}

TEST(MiniBarsItem, TheHoveredBarStaysWhileTheOthersFade) {
  Stage stage;
  MiniBarsItem bars;
  bars.setSpec(pickupsBars(dayPickups(), {}, u"day"));
  stage.show(bars, 400);
  const MiniBarsFrame f = bars.frame();
  const QRectF bar20 = miniBarRect(f, 20, 200, 1);
  // y = 20 lies above bar 20's top, and the space above a bar still hovers it.
  QTest::mouseMove(&stage.window(), QPointF(bar20.center().x(), 20).toPoint());
  EXPECT_EQ(bars.hoveredBar(), 20);
  EXPECT_DOUBLE_EQ(bars.barOpacity(20), 1);
  EXPECT_DOUBLE_EQ(bars.barOpacity(19), 0.55);
  ASSERT_TRUE(bars.tip()->shown());
  // Hour and count separated by an em space.
  EXPECT_EQ(bars.tip()->content().front(), tipColumns(QString::fromUtf16(u"20:00\u2003200 pickups"), false));
  // Above the pointer by 8, never above the chart; flipped near the right edge.
  EXPECT_DOUBLE_EQ(bars.tip()->boxPosition().y(), 0);
  EXPECT_LT(bars.tip()->boxPosition().x(), bar20.center().x());

  const QImage image = stage.grab();
  const QColor orange("#ff9500");
  const QRectF bar19 = miniBarRect(f, 19, 190, 1);
  // A faded bar shows its colour at 0.55 over the white background; sampled 2 inside its bottom.
  EXPECT_TRUE(near(pixelAt(image, QPointF(bar19.center().x(), bar19.bottom() - 2)), over(orange, 0.55, Qt::white)));
  EXPECT_TRUE(near(pixelAt(image, QPointF(bar20.center().x(), bar20.bottom() - 2)), orange));

  // The label column and the space below the plot hover nothing.
  QTest::mouseMove(&stage.window(), QPoint(395, 50));
  // -1 means nothing is hovered; every bar returns to full opacity.
  EXPECT_EQ(bars.hoveredBar(), -1);
  EXPECT_FALSE(bars.tip()->shown());
  EXPECT_DOUBLE_EQ(bars.barOpacity(19), 1);
}

TEST(MiniBarsItem, NoChartAndEmptyChartsDrawNothingBroken) {
  Stage stage;
  MiniBarsItem bars;
  model::Pickups p = dayPickups();
  // 23 values are not a day, so pickupsBars gives no chart and the height falls to 0.
  p.byHour->removeLast();  // 23 hours: no chart
  bars.setSpec(pickupsBars(p, {}, u"day"));
  stage.show(bars, 400);
  EXPECT_FALSE(bars.hasChart());
  EXPECT_DOUBLE_EQ(bars.height(), 0);

  // A strip without bars and a zero scale: grid lines only, nothing hovers.
  model::Pickups none = dayPickups();
  // An empty strip still makes a chart: no bars and a scale of 0.
  none.week = model::CountStrip{};
  bars.setSpec(pickupsBars(none, {}, u"week"));
  ASSERT_TRUE(bars.hasChart());
  QImage image(400, 110, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  // Painting straight into an image checks that an empty chart paints without failing; no pixel is
  // compared.
  bars.paint(&painter);
  QTest::mouseMove(&stage.window(), QPoint(100, 50));
  // With no bars no point hovers.
  EXPECT_EQ(bars.hoveredBar(), -1);
}

TEST(MiniBarsItem, StillDrawsFullHeightsAtOnceElseTheyGrow) {
  Stage stage;
  MiniBarsItem growing;
  // With a growth time the first frame shows short bars: just below the last bar's finished top is
  // still white.
  growing.setProperty("growMs", 500);
  growing.setSpec(pickupsBars(dayPickups(), {}, u"day"));
  stage.show(growing, 400);
  const QImage first = stage.grab();
  const QRectF last = miniBarRect(growing.frame(), 23, 230, 1);
  EXPECT_TRUE(near(pixelAt(first, QPointF(last.center().x(), last.top() + 3)), Qt::white, 2));

  MiniBarsItem still;
  still.setSpec(pickupsBars(dayPickups(), {}, u"day"));
  // Shown 120 lower, so the sample point is moved by the same 120.
  stage.show(still, 400, {0, 120});
  const QImage image = stage.grab();
  EXPECT_TRUE(near(pixelAt(image, QPointF(last.center().x(), 120 + last.top() + 3)), QColor("#ff9500")));
}

TEST(FillBarItem, SegmentsFillBySixths) {
  Stage stage;
  FillBarItem bar;
  // 0.58 × 6 = 3.48, so the label shows 3.5 and segment 3 is 48 % filled.
  bar.setFill(0.58);
  stage.show(bar, 152);
  EXPECT_EQ(bar.accessibleLabel(), "3.5 / 6 h");
  const QImage image = stage.grab();
  // Six segments share 152 less five gaps of 2: 142 ÷ 6 ≈ 23.67 each.
  const double w = (152 - 10) / 6.0;  // 23.67 per segment, 2 apart
  auto segmentPoint = [&](int i, double share) { return QPointF(i * (w + 2) + w * share, 5); };
  const auto& heat = palette::heatColors();
  const QColor track = palette::fillColor.resolve(Appearance::Light);
  EXPECT_TRUE(near(pixelAt(image, segmentPoint(0, 0.5)), heat[0], 2));
  EXPECT_TRUE(near(pixelAt(image, segmentPoint(2, 0.5)), heat[2], 2));
  EXPECT_TRUE(near(pixelAt(image, segmentPoint(3, 0.3)), heat[3], 2));  // 48 % of segment 3
  EXPECT_TRUE(near(pixelAt(image, segmentPoint(3, 0.7)), track, 2));
  EXPECT_TRUE(near(pixelAt(image, segmentPoint(5, 0.5)), track, 2));

  // Absent, null, negative and NaN fills all read as level 0.
  for (const QVariant& none : {QVariant(), QVariant::fromValue(nullptr), QVariant(-1.0), QVariant(qQNaN())}) {
    bar.setFill(none);
    EXPECT_DOUBLE_EQ(bar.level(), 0);
    EXPECT_EQ(bar.accessibleLabel(), "0.0 / 6 h");
  }
  // Fills above 1 stop at the full six segments.
  bar.setFill(1.7);
  EXPECT_DOUBLE_EQ(bar.level(), 6);
}

}  // namespace
}  // namespace panel::cards
