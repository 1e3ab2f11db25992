#include "Panel/cards/heat_hover.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cmath>

namespace panel::cards {
namespace {

TEST(HeatHover, RowHandlerPicksTheCellUnderThePointer) {
  HeatHover hover;
  QSignalSpy picked(&hover, &HeatHover::pickedChanged);
  // Ignored while the strips' width is unknown.
  hover.rowHover(QPointF(125, 5), 0, 12, 2);
  EXPECT_FALSE(hover.picked());
  hover.rowWidth = 300;
  const struct {
    double x;
    std::optional<int> hour;
  } cases[] = {{125, 4}, {125.9, 5}, {299.9, 11}, {0, 0}};
  for (const auto& c : cases) {
    hover.rowHover(QPointF(c.x, 5), 2, 12, 2);
    ASSERT_TRUE(hover.picked());
    EXPECT_EQ(hover.picked()->hour, c.hour) << c.x;
    EXPECT_EQ(hover.picked()->row, 2);
  }
  EXPECT_EQ(picked.count(), 4);
  // Past, before the strip, not a number, no cells, or left the strip: nothing changes.
  for (double x : {300.0, 400.0, -0.1, std::nan("")}) hover.rowHover(QPointF(x, 5), 1, 12, 2);
  hover.rowHover(QPointF(10, 5), 1, 0, 2);
  hover.rowHover(std::nullopt, 1, 12, 2);
  EXPECT_EQ(hover.picked(), (HeatPick{2, 0}));
  // The same cell again is not a change.
  hover.rowHover(QPointF(1, 5), 2, 12, 2);
  EXPECT_EQ(picked.count(), 4);
}

TEST(HeatHover, GridHandlerFollowsThePointerAndClearsOnLeaving) {
  HeatHover hover;
  QSignalSpy picked(&hover, &HeatHover::pickedChanged);
  QSignalSpy pointer(&hover, &HeatHover::pointerChanged);
  hover.gridHover(QPointF(10, 20));
  hover.gridHover(QPointF(10, 20));  // unchanged: not told
  EXPECT_EQ(pointer.count(), 1);
  hover.rowWidth = 300;
  hover.rowHover(QPointF(10, 5), 0, 12, 2);
  EXPECT_EQ(picked.count(), 1);
  hover.gridHover(std::nullopt);
  EXPECT_FALSE(hover.picked());
  EXPECT_EQ(hover.pointer(), QPointF(10, 20));  // the pointer keeps its last place
  EXPECT_EQ(picked.count(), 2);
  hover.gridHover(std::nullopt);  // nothing picked: nothing to tell
  EXPECT_EQ(picked.count(), 2);
}

}  // namespace
}  // namespace panel::cards
