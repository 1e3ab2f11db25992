/*
 * Checks BarClick's click rule with a drag distance of 10: first a table of presses, moves and
 * releases, then releases that have no press behind them.
 */
#include "Panel/cards/bar_click.h"

#include <gtest/gtest.h>

#include <vector>

namespace panel::cards {
namespace {

TEST(BarClick, OnlyAPressAndReleaseOnOneBarWithoutADragIsAClick) {
  struct Case {
    const char* name;
    std::optional<int> pressBar;
    std::vector<QPointF> moves;  // with the button down, from (0, 0)
    std::optional<int> releaseBar;
    QPointF releaseAt;
    std::optional<int> clicked;
  };
  // Distances are Manhattan lengths from the press at (0, 0). So (6, 4) is exactly 10 and still a
  // click, and (0, 11) is 11 and is not. One move to (40, 0) marks the drag for good, so coming
  // back to (1, 0) does not undo it.
  const Case cases[] = {
      {"still", 3, {}, 3, {0, 0}, 3},
      {"a jitter within the drag distance", 3, {{4, 3}}, 3, {6, 4}, 3},
      {"exactly the drag distance", 3, {}, 3, {6, 4}, 3},
      {"released on another bar", 3, {{30, 0}}, 5, {30, 0}, std::nullopt},
      {"swept away and back to the same bar", 3, {{40, 0}, {20, 0}}, 3, {1, 0}, std::nullopt},
      {"released beyond the distance on the same bar", 3, {}, 3, {0, 11}, std::nullopt},
      {"pressed outside the bars", std::nullopt, {}, std::nullopt, {0, 0}, std::nullopt},
      {"pressed outside, released on a bar", std::nullopt, {}, 2, {2, 0}, std::nullopt},
      {"pressed on a bar, released outside", 2, {}, std::nullopt, {2, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    BarClick click(10);
    click.press(c.pressBar, {0, 0});
    for (const QPointF& at : c.moves) click.move(at);
    EXPECT_EQ(click.release(c.releaseBar, c.releaseAt), c.clicked) << c.name;
  }
}

// The first release finds no press, the second follows a cancel, and the last repeats a release
// whose press was already used up.
TEST(BarClick, AReleaseWithoutItsPressOrAfterACancelIsNoClick) {
  BarClick click(10);
  EXPECT_EQ(click.release(1, {0, 0}), std::nullopt);
  click.press(1, {0, 0});
  click.cancel();
  EXPECT_EQ(click.release(1, {0, 0}), std::nullopt);
  click.press(1, {0, 0});
  EXPECT_EQ(click.release(1, {0, 0}), 1);
  EXPECT_EQ(click.release(1, {0, 0}), std::nullopt);  // one release per press
}

}  // namespace
}  // namespace panel::cards
