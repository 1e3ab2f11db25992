#include "Panel/cards/heat_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Panel/testing/qt_support.h"

namespace panel::cards {
namespace {

model::DistRow row(QString label, int cells) {
  model::DistRow r;
  r.label = std::move(label);
  for (int i = 0; i < cells; ++i) r.cells.push_back({double(i), {}});
  return r;
}

TEST(HeatCellSize, FromTheWidthLeftForTheCells) {
  const struct {
    double gridWidth;
    Platform platform;
    int columns;
    double rightWidth;
    double size;
  } cases[] = {
      {700, Platform::Mac, 24, 106, (462.0 - 46) / 24},  // 17.33
      {700, Platform::Mac, 24, 130, (438.0 - 46) / 24},  // a wider right column: the cells give up the room
      {400, Platform::Mac, 24, 106, 8},                   // 4.83, raised to 8
      {0, Platform::Mac, 24, 106, 15},                    // not measured yet
      {0, Platform::Iphone, 12, 42, 22},
      {238, Platform::Mac, 24, 106, 15},                  // no room left between the columns
      {std::nan(""), Platform::Iphone, 12, 42, 22},
      {700, Platform::Mac, 0, 106, 15},                   // no columns: nothing to divide by
      {390, Platform::Iphone, 12, 42, (390.0 - 26 - 42 - 16 - 33) / 12},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(heatCellSize(c.gridWidth, c.platform, c.columns, c.rightWidth), c.size)
        << c.gridWidth << " " << c.columns << " " << c.rightWidth;
  }
  EXPECT_DOUBLE_EQ(heatCornerRadius(17.33), 0.18 * 17.33);
  EXPECT_DOUBLE_EQ(heatCornerRadius(10), 2);
  EXPECT_DOUBLE_EQ(heatCornerRadius(20), 3.6);
  EXPECT_DOUBLE_EQ(heatRowHeight(17.33, Platform::Mac), 20);
  EXPECT_DOUBLE_EQ(heatRowHeight(30, Platform::Iphone), 30);
}

TEST(HeatColumns, FirstDrawnRowOrTwelve) {
  model::Dist dist;
  EXPECT_EQ(heatColumnCount(dist), 12);
  dist.rows = {row("A", 24), row("B", 3)};
  EXPECT_EQ(heatColumnCount(dist), 24);
  dist.total = row("All", 6);
  EXPECT_EQ(heatColumnCount(dist), 6);
  EXPECT_EQ(heatRows(dist).size(), 3);
  EXPECT_EQ(heatRows(dist).front()->label, "All");
  dist.total = row("All", 0);
  EXPECT_EQ(heatColumnCount(dist), 0);
  EXPECT_DOUBLE_EQ(heatCellSize(700, Platform::Mac, heatColumnCount(dist), 106), 15);
}

// The right column grows to its widest text; the cells keep 4 each and their
// gaps (24 Mac cells: 142; 8 iPhone cells: 53), past which the texts shrink.
TEST(HeatRightColumn, AsWideAsItsWidestTextWhileTheCellsKeepTheirFloor) {
  const double nan = std::nan("");
  const struct {
    double widest;
    double gridWidth;
    Platform platform;
    int columns;
    HeatRightColumn right;
  } cases[] = {
      {80, 700, Platform::Mac, 24, {106, 12}},      // short texts keep the look's width
      {111.3, 700, Platform::Mac, 24, {112, 12}},   // three years' hours, rounded up
      {111.3, 0, Platform::Mac, 24, {112, 12}},     // before the grid is measured
      {111.3, nan, Platform::Mac, 24, {112, 12}},
      {178, 452, Platform::Mac, 24, {178, 12}},     // the smallest window's card: exactly the room
      {200, 452, Platform::Mac, 24, {178, 10}},     // past it: 12 × 178 / 200 = 10.68, whole pixels
      {300, 452, Platform::Mac, 24, {178, 9}},      // never below 9 (the text is cut then)
      {300, 200, Platform::Mac, 24, {106, 9}},      // no room at all: the look's width
      {nan, 700, Platform::Mac, 24, {106, 12}},     // a width that is not a number counts for nothing
      {-5, 700, Platform::Mac, 24, {106, 12}},
      {200, 452, Platform::Mac, 0, {200, 12}},      // no cells to keep
      {52.4, 390, Platform::Iphone, 8, {53, 12}},
      {52.4, 140, Platform::Iphone, 8, {45, 10}},   // 140 - 26 - 16 - 53; 12 × 45 / 53 = 10.2
      {30, 140, Platform::Iphone, 8, {42, 12}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(heatRightColumn(c.widest, c.gridWidth, c.platform, c.columns), c.right)
        << c.widest << " in " << c.gridWidth << " (" << c.columns << " columns)";
  }
}

TEST(HeatGridLayout, RowsColumnsAndTheTotalsSpace) {
  model::Dist dist;
  dist.total = row("All", 24);
  dist.rows = {row("A", 24), row("B", 24)};
  const auto g = heatGridLayout(dist, 700, Platform::Mac, 15, 80);
  ASSERT_EQ(g.rows.size(), 3);
  EXPECT_TRUE(g.rows[0].total);
  EXPECT_FALSE(g.rows[1].total);
  // Header 15, gap 2, total row 20, gap 2, space 6, gap 2, row, gap 2, row.
  EXPECT_DOUBLE_EQ(g.rows[0].row.top(), 17);
  EXPECT_DOUBLE_EQ(g.rows[1].row.top(), 47);
  EXPECT_DOUBLE_EQ(g.rows[2].row.top(), 69);
  EXPECT_DOUBLE_EQ(g.height, 89);
  EXPECT_EQ(g.rows[1].label, QRectF(0, 47, 116, 20));
  EXPECT_EQ(g.rows[1].right, QRectF(594, 47, 106, 20));
  EXPECT_DOUBLE_EQ(g.rows[1].strip.left(), 124);
  EXPECT_DOUBLE_EQ(g.rows[1].strip.width(), 462);
  EXPECT_NEAR(g.rows[1].strip.top(), 47 + (20 - 17.333) / 2, 1e-3);
  EXPECT_EQ(g.hourLabels, QRectF(124, 0.5, 462, 14));

  // Long sums: the right column takes their width from the strips and the
  // peak header.
  const auto wide = heatGridLayout(dist, 700, Platform::Mac, 15, 120.2);
  EXPECT_EQ(wide.right, (HeatRightColumn{121, 12}));
  EXPECT_EQ(wide.rows[1].right, QRectF(700 - 121, 47, 121, 20));
  EXPECT_DOUBLE_EQ(wide.rows[1].strip.width(), 700 - 116 - 121 - 16);
  EXPECT_DOUBLE_EQ(wide.cellSize, (447.0 - 46) / 24);
  EXPECT_EQ(wide.peakHeader, QRectF(700 - 121, 0, 121, 15));
  EXPECT_DOUBLE_EQ(wide.hourLabels.width(), 447);

  // The iPhone look: no space under the total, hour row 8 beyond the cells.
  const auto p = heatGridLayout(dist, 390, Platform::Iphone, 0, 30);
  EXPECT_DOUBLE_EQ(p.rows[1].row.top(), 9 + 3 + p.rows[0].row.height() + 3);
  EXPECT_DOUBLE_EQ(p.hourLabels.left(), 26 + 8 - 8);
  EXPECT_DOUBLE_EQ(p.hourLabels.width(), 390 - 26 - 42 - 16 + 16);

  // Nothing to draw: the header alone.
  const auto empty = heatGridLayout(model::Dist{}, 700, Platform::Mac, 14, 0);
  EXPECT_TRUE(empty.rows.isEmpty());
  EXPECT_EQ(empty.columns, 12);
  EXPECT_DOUBLE_EQ(empty.height, 14);
}

TEST(HeatCellRect, CellsShareTheStrip) {
  const QRectF c5 = heatCellRect(5, 12, 300, 20, 2);
  EXPECT_NEAR(c5.left(), 125.83, 0.01);
  EXPECT_NEAR(c5.width(), 23.17, 0.01);
  EXPECT_EQ(heatCellRect(0, 1, 300, 20, 2), QRectF(0, 0, 300, 20));
  EXPECT_TRUE(heatCellRect(0, 0, 300, 20, 2).isNull());
}

QStringList texts(const QList<HourLabel>& labels) {
  QStringList out;
  for (const HourLabel& l : labels) out.push_back(l.text);
  return out;
}

TEST(HourLabels, MacColumnStarts) {
  // 24 columns: every third hour at the start of its column.
  const auto day = hourLabels(24, 2, false, 462, 14);
  EXPECT_EQ(texts(day), (QStringList{"00", "03", "06", "09", "12", "15", "18", "21"}));
  EXPECT_NEAR(day[1].at.x(), 3 * (416.0 / 24 + 2), 1e-9);
  EXPECT_DOUBLE_EQ(day[1].at.y(), 7);
  EXPECT_EQ(day[1].anchor, HourLabel::Anchor::LeadingCentre);
  // 12 columns: every other hour, or every fourth when cells are narrower than 20.
  EXPECT_EQ(texts(hourLabels(12, 2, false, 462, 14)),
            (QStringList{"00", "02", "04", "06", "08", "10", "12", "14", "16", "18", "20", "22"}));
  EXPECT_EQ(texts(hourLabels(12, 2, false, 200, 14)), (QStringList{"00", "04", "08", "12", "16", "20"}));
  // Fewer than 2 columns count as one of 24 hours; more than 24 step by 0.
  EXPECT_EQ(texts(hourLabels(0, 2, false, 100, 14)), (QStringList{"00"}));
  EXPECT_EQ(texts(hourLabels(30, 2, false, 600, 14)), QStringList(30, "00"));
}

TEST(HourLabels, IphoneBoundaries) {
  // 12 columns on a canvas 16 wider than the cells.
  const auto labels = hourLabels(12, 3, true, 316, 9);
  EXPECT_EQ(texts(labels), (QStringList{"0", "2", "4", "6", "8", "10", "12", "14", "16", "18", "20", "22", "24"}));
  EXPECT_DOUBLE_EQ(labels.front().at.x(), 8);
  EXPECT_DOUBLE_EQ(labels.back().at.x(), 308);
  const double pitch = (316 - 16 - 33) / 12.0 + 3;
  EXPECT_DOUBLE_EQ(labels[1].at.x(), pitch - 1.5 + 8);  // in the middle of the first gap
  EXPECT_DOUBLE_EQ(labels[1].at.y(), 9);
  EXPECT_EQ(labels[1].anchor, HourLabel::Anchor::BottomCentre);
  EXPECT_DOUBLE_EQ(labels[1].fontSize, 9);
}

TEST(HeatTexts, HoursBadgesAndWords) {
  const struct {
    const char* sum;
    const char* hours;
  } sums[] = {
      {"2h 30m", "2.5h"}, {"45m", "0.8h"}, {"1h", "1h"},   {"3h 0m", "3h"}, {"3m", "0.1h"},
      {"2m", "0h"},       {"—", "—"},      {"", ""},       {"  ", "  "},    {"5 apps", "5 apps"},
      {"1.5h", "1.5h"},   {"h m", "h m"},  {"12h 59m", "13h"},
  };
  for (const auto& c : sums) EXPECT_EQ(hoursText(QString::fromUtf8(c.sum)), QString::fromUtf8(c.hours)) << c.sum;

  EXPECT_EQ(badgeText("Example App 12"), "+12");
  EXPECT_EQ(badgeText("Safari"), "+Safari");
  EXPECT_EQ(badgeText(""), "");
  EXPECT_EQ(badgeText("  "), "  ");
  EXPECT_EQ(firstWord(" Other apps"), QString("Other"));
  EXPECT_EQ(firstWord(""), std::nullopt);
}

TEST(HeatTip, BesideThePointerFlippedAndClamped) {
  EXPECT_EQ(heatTipPosition({100, 40}, {150, 80}, 700), QPointF(112, 54));
  EXPECT_EQ(heatTipPosition({600, 40}, {150, 80}, 700), QPointF(438, 54));
  EXPECT_EQ(heatTipPosition({100, 40}, {150, 80}, 200), QPointF(0, 54));
  EXPECT_EQ(heatTipPosition({100, 40}, {0, 0}, 700), QPointF(112, 54));  // not measured yet
}

}  // namespace
}  // namespace panel::cards
