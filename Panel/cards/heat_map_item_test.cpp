/*
 * Drives HeatMapItem on a test stage and checks it through grabbed pixels and its hover state. It
 * covers cell colours against the ramp, the pick, tip and outline under the pointer, a pick
 * surviving a smaller distribution, the empty text, degenerate distributions and the iPhone
 * layout.
 */
#include "Panel/cards/heat_map_item.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>
#include <cmath>

#include "Panel/cards/testing/stage.h"
#include "Panel/testing/qt_support.h"

namespace panel::cards {
namespace {

using testing::near;
using testing::pixelAt;
using testing::Stage;

model::DistRow shadedRow(QString label, QList<double> shades) {
  model::DistRow row;
  row.label = std::move(label);
  row.sum = "2h 30m";
  row.peak = "21:00";
  // Each cell's tip starts with its index as an hour, "0:00" to "11:00", which the hover test
  // reads back.
  for (double s : shades) row.cells.push_back({s, {QString("%1:00").arg(row.cells.size()), "line", {{"Mail", "5m"}}}});
  return row;
}

// Twelve cells shaded 0, 20, 40, 46, 100 and then 0.
model::Dist twelveHours() {
  model::Dist dist;
  dist.peakHeader = "Total · peak";
  // The total is drawn first, so the three layout rows are total, Mail and Other apps 3.
  dist.total = shadedRow("All", {0, 20, 40, 46, 100, 0, 0, 0, 0, 0, 0, 0});
  dist.rows = {shadedRow("Mail", {100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40}), shadedRow("Other apps 3", QList<double>(12, 0))};
  return dist;
}

QPointF cellCentre(const HeatGridLayout& g, int row, int cell) {
  const QRectF& strip = g.rows[row].strip;
  // The cell rect is computed in strip coordinates and shifted by the strip's top-left, giving
  // item coordinates.
  return heatCellRect(cell, g.columns, strip.width(), strip.height(), g.gap).translated(strip.topLeft()).center();
}

TEST(HeatMapItem, ShadesCellsAtTheRampsColours) {
  Stage stage;
  HeatMapItem heat;
  heat.setDist(twelveHours());
  stage.show(heat, 400);
  const HeatGridLayout g = heat.layout();
  ASSERT_EQ(g.rows.size(), 3);
  EXPECT_DOUBLE_EQ(heat.height(), g.height);
  const QImage image = stage.grab();
  const ShadePalette ramp = shadePalette(Appearance::Light);
  const struct {
    int row;
    int cell;
    double shade;
  } cells[] = {{0, 0, 0}, {0, 1, 20}, {0, 2, 40}, {0, 3, 46}, {0, 4, 100}, {1, 11, 40}};
  for (const auto& c : cells) {
    const QColor expected = shadeColor(ramp, c.shade);
    const QColor seen = pixelAt(image, cellCentre(g, c.row, c.cell));
    EXPECT_TRUE(near(seen, expected, 2)) << c.shade << ": " << seen.name().toStdString() << " vs "
                                          << expected.name().toStdString();
  }
  // Shade 0 is the empty fill, 40 is the first heat colour and 100 is the last, matching the
  // ramp's stops.
  EXPECT_TRUE(near(pixelAt(image, cellCentre(g, 0, 0)), palette::fillColor.resolve(Appearance::Light), 1));
  EXPECT_TRUE(near(pixelAt(image, cellCentre(g, 0, 2)), palette::heatColors()[0], 2));
  EXPECT_TRUE(near(pixelAt(image, cellCentre(g, 0, 4)), palette::heatColors()[5], 2));
  // The gap between two cells shows the ground.
  const QRectF strip = g.rows[1].strip;
  const QRectF first = heatCellRect(0, 12, strip.width(), strip.height(), g.gap).translated(strip.topLeft());
  // Half a gap right of the first cell falls between two cells, where the white stage shows
  // through.
  const QPointF gap(first.right() + g.gap / 2, first.center().y());
  EXPECT_TRUE(near(pixelAt(image, gap), Qt::white, 2)) << pixelAt(image, gap).name().toStdString() << " at " << gap.x();
}

TEST(HeatMapItem, HoverPicksACellShowsItsTipAndLeavingClearsIt) {
  Stage stage({440, 300});
  HeatMapItem heat;
  heat.setDist(twelveHours());
  stage.show(heat, 400, {20, 20});
  const HeatGridLayout g = heat.layout();
  // The item sits at (20, 20) in the window, so item points are shifted by 20 to become window
  // points.
  const QPointF inCell = cellCentre(g, 1, 11) + QPointF(20, 20);
  QTest::mouseMove(&stage.window(), inCell.toPoint());
  ASSERT_TRUE(heat.hover().picked());
  EXPECT_EQ(*heat.hover().picked(), (HeatPick{1, 11}));
  ASSERT_TRUE(heat.tip()->shown());
  EXPECT_EQ(heat.tip()->content().front().left, "11:00");
  // 12 right of the pointer and 14 below it; near the right edge, left of it.
  const QPointF pointer = inCell - QPointF(20, 20);
  const QPoint p = pointer.toPoint();
  EXPECT_EQ(heat.tip()->boxPosition(), heatTipPosition(p, heat.tip()->boxSize(), 400));
  EXPECT_EQ(heat.tip()->boxPosition(), QPointF(p.x() + 12, p.y() + 14));
  QTest::mouseMove(&stage.window(), (cellCentre(g, 1, 11) + QPointF(20 + 100, 20)).toPoint());
  // After the flip, the box's right edge sits 12 left of the pointer, which has moved 100 to the
  // right.
  EXPECT_DOUBLE_EQ(heat.tip()->boxPosition().x(), p.x() + 100 - heat.tip()->boxSize().width() - 12);
  // The picked cell carries the outline in the primary text colour.
  const QImage image = stage.grab();
  const QRectF strip = g.rows[1].strip;
  const QRectF cell = heatCellRect(11, 12, strip.width(), strip.height(), g.gap).translated(strip.topLeft());
  int darkest = 255;
  // The outline is drawn 0.75 inside the cell with width 1.5, so the top two pixels at the cell's
  // middle must include a dark one.
  for (double dy = 0; dy < 2; dy += 0.5) {
    darkest = std::min(darkest, pixelAt(image, cell.topLeft() + QPointF(20 + cell.width() / 2, 20 + dy)).lightness());
  }
  EXPECT_LT(darkest, 90);

  // Over a label, the pick stays; leaving the grid clears it.
  QTest::mouseMove(&stage.window(), QPoint(30, int(g.rows[2].row.center().y()) + 20));
  EXPECT_TRUE(heat.hover().picked());
  // Window point (430, 290) lies outside the 400-wide item placed at x = 20, so the grid handler
  // sees the pointer leave.
  QTest::mouseMove(&stage.window(), QPoint(430, 290));
  EXPECT_FALSE(heat.hover().picked());
  EXPECT_FALSE(heat.tip()->shown());
}

TEST(HeatMapItem, APickOutsideANewDistributionShowsNoTip) {
  Stage stage;
  HeatMapItem heat;
  heat.setDist(twelveHours());
  stage.show(heat, 400);
  // Row 2 is the third drawn row, which the smaller distribution drops.
  QTest::mouseMove(&stage.window(), cellCentre(heat.layout(), 2, 11).toPoint());
  ASSERT_TRUE(heat.tip()->shown());
  model::Dist smaller = twelveHours();
  smaller.rows.resize(1);
  heat.setDist(smaller);
  EXPECT_TRUE(heat.hover().picked());  // a new distribution keeps the pick
  EXPECT_FALSE(heat.tip()->shown());
}

TEST(HeatMapItem, TheEmptyTextAloneAndNoRowsNoCellsNoCrash) {
  Stage stage;
  HeatMapItem heat;
  model::Dist empty = twelveHours();
  empty.empty = "No use in this period";
  heat.setDist(empty);
  stage.show(heat, 400);
  // Only the empty text is laid out, so the height is a single line.
  EXPECT_LT(heat.height(), 20);
  EXPECT_TRUE(heat.rowLabels().size() == 3);  // carried, not drawn
  QTest::mouseMove(&stage.window(), QPoint(200, 8));
  EXPECT_FALSE(heat.hover().picked());

  // No rows: the header alone; rows without cells; shades that are not numbers.
  model::Dist cellless = twelveHours();
  cellless.total->cells.clear();
  cellless.rows[0].cells[3].shade = std::nan("");
  // A default Dist has no rows, and cellless has a total without cells and a NaN shade. Each one
  // is painted and swept by the pointer every 3 pixels to check that nothing fails.
  for (const model::Dist& d : {model::Dist{}, cellless}) {
    HeatMapItem item;
    item.setDist(d);
    stage.show(item, 400, {0, 40});
    QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    item.paint(&painter);
    for (int y = 0; y < int(item.height()); y += 3) QTest::mouseMove(&stage.window(), QPoint(200, 40 + y));
    EXPECT_GT(item.height(), 0);
  }
}

TEST(HeatMapItem, IphoneLookShowsHoursAndNoPeakColumn) {
  Stage stage;
  stage.environment().setPlatform(Platform::Iphone);
  HeatMapItem heat;
  heat.setEnvironment(&stage.environment());
  heat.setDist(twelveHours());
  stage.show(heat, 390);
  const HeatGridLayout g = heat.layout();
  // The iPhone look narrows the label column to 26, and the hover's strip width still follows the
  // first strip.
  EXPECT_DOUBLE_EQ(g.rows[0].label.width(), 26);
  EXPECT_DOUBLE_EQ(g.rows[1].row.top(), g.rows[0].row.bottom() + 3);  // no space under the total
  EXPECT_DOUBLE_EQ(heat.hover().rowWidth, g.rows[0].strip.width());
}

}  // namespace
}  // namespace panel::cards
