// Tables of the screens' numeric rules: flow lines, the hero column, the
// segmented picker, rolling slots, the swipe, fit-first, bars and motions.
#include <gtest/gtest.h>

#include <vector>

#include "Panel/views/rules/bars.h"
#include "Panel/views/rules/check_row.h"
#include "Panel/views/rules/fit_first.h"
#include "Panel/views/rules/flow.h"
#include "Panel/views/rules/hero_column.h"
#include "Panel/views/rules/motion.h"
#include "Panel/views/rules/rolling_text.h"
#include "Panel/views/rules/segmented.h"
#include "Panel/views/rules/swipe.h"
#include "Panel/views/rules/text_fit.h"

namespace panel::views {
namespace {

TEST(FlowRows, BreaksWhenTheNextDoesNotFit) {
  const std::vector<QSizeF> three{{40, 10}, {40, 20}, {40, 12}};
  const auto rows = flowRows(three, 100, 8);
  ASSERT_EQ(rows.size(), 2u);  // 40 + 8 + 40 = 88 fits; + 8 + 40 = 136 does not
  EXPECT_EQ(rows[0], (FlowRow{{0, 1}, 88, 20}));
  EXPECT_EQ(rows[1], (FlowRow{{2}, 40, 12}));
  EXPECT_EQ(flowSize(three, 100.0, 8, 6), QSizeF(100, 20 + 6 + 12));
}

TEST(FlowRows, EmptyAndUnboundedAndOversized) {
  EXPECT_EQ(flowRows({}, 100, 8).size(), 1u);  // never empty
  EXPECT_EQ(flowSize({}, std::nullopt, 8, 8), QSizeF(0, 0));
  EXPECT_EQ(flowSize({}, 50.0, 8, 8), QSizeF(50, 0));
  EXPECT_TRUE(flowPlace({}, QRectF(0, 0, 100, 100), 8, 8, false).empty());

  const std::vector<QSizeF> many{{40, 10}, {40, 10}, {40, 10}, {40, 10}};
  EXPECT_EQ(flowSize(many, std::nullopt, 8, 8), QSizeF(4 * 40 + 3 * 8, 10));  // one line

  const std::vector<QSizeF> wide{{150, 10}, {20, 10}};
  const auto at = flowPlace(wide, QRectF(5, 0, 100, 100), 8, 4, false);
  EXPECT_EQ(at[0], QPointF(5, 0));   // alone, at the left edge, wider than the bounds
  EXPECT_EQ(at[1], QPointF(5, 14));  // next line
}

TEST(FlowPlace, JustifiesAndCentresVertically) {
  const std::vector<QSizeF> two{{40, 10}, {40, 20}};
  auto at = flowPlace(two, QRectF(0, 0, 100, 50), 8, 8, true);
  EXPECT_EQ(at[0], QPointF(0, 5));  // 5 below the 20-high line's top
  EXPECT_EQ(at[1], QPointF(60, 0));
  at = flowPlace(two, QRectF(0, 0, 100, 50), 8, 8, false);
  EXPECT_EQ(at[1], QPointF(48, 0));
  const std::vector<QSizeF> one{{40, 10}};
  EXPECT_EQ(flowPlace(one, QRectF(0, 0, 100, 50), 8, 8, true)[0], QPointF(0, 0));
}

TEST(HeroColumn, TheLastRowNeverWidensTheColumn) {
  std::vector<double> offered;
  const std::vector<double> widths{60, 120, 300};
  const std::vector<double> heights{20, 34, 15};
  const auto layout = heroColumn(widths,
                                 [&](int i, double w) {
                                   offered.push_back(w);
                                   return heights[i];
                                 },
                                 1);
  EXPECT_EQ(layout.width, 120);
  EXPECT_EQ(layout.height, 71);
  EXPECT_EQ(offered, (std::vector<double>{120, 120, 120}));
  EXPECT_EQ(layout.tops, (std::vector<double>{0, 21, 56}));

  const std::vector<double> two{120, 80};
  const auto pair = heroColumn(two, [](int i, double) { return i == 0 ? 30.0 : 10.0; }, 4);
  EXPECT_EQ(pair.width, 120);
  EXPECT_EQ(pair.height, 44);
  EXPECT_EQ(pair.tops[1], 34);  // 4 below the first row's bottom

  EXPECT_EQ(heroColumn({}, [](int, double) { return 0.0; }, 4).height, 0);
  const std::vector<double> single{90};
  const auto lone = heroColumn(single, [](int, double) { return 12.0; }, 4);
  EXPECT_EQ(lone.width, 0);
  EXPECT_EQ(lone.height, 12);
}

TEST(HeroColumn, SideColumnPlaces) {
  // The Mac look: the side column at the row's end, never nearer than 16.
  EXPECT_EQ(heroSideGap(600, 200, 150), 250);
  EXPECT_EQ(heroSideGap(300, 200, 150), 16);
  // The narrow look: room for the widest figure once it is measured.
  EXPECT_EQ(heroSideX(360, 90, 120), 270);  // a narrower column still starts at the widest figure
  EXPECT_EQ(heroSideX(360, 140, 120), 240);
  EXPECT_EQ(heroSideX(360, 90, 0), 270);  // not measured yet: its own width
}

TEST(Segmented, WidthsAndPicks) {
  const std::vector<double> labels{40, 50};
  auto filled = segmentedLayout(labels, true, 300);
  EXPECT_EQ(filled.widths, (std::vector<double>{147, 147}));
  EXPECT_EQ(filled.width, 300);
  auto natural = segmentedLayout(labels, false, 300);
  EXPECT_EQ(natural.widths, (std::vector<double>{72, 82}));
  EXPECT_EQ(natural.width, 72 + 82 + 6);
  // A label wider than its share keeps its width; the others share the rest.
  const std::vector<double> uneven{20, 150, 20};
  filled = segmentedLayout(uneven, true, 306);
  EXPECT_EQ(filled.widths, (std::vector<double>{59, 182, 59}));
  // Too narrow for every label: each keeps its natural width and the control
  // grows past the offer.
  filled = segmentedLayout(uneven, true, 100);
  EXPECT_EQ(filled.widths, (std::vector<double>{52, 182, 52}));
  EXPECT_EQ(filled.width, 52 + 182 + 52 + 6);

  const QStringList values{"day", "week", "month"};
  EXPECT_EQ(segmentedIndex(values, "week"), 1);
  EXPECT_EQ(segmentedIndex(values, "Week"), -1);
  EXPECT_EQ(segmentedIndex({}, "week"), -1);
  // Places follow the inset and the options before; an option not laid out
  // yet, or no selection, takes no room. The selected label is semi-bold.
  natural = segmentedLayout(labels, false, 0);
  EXPECT_EQ(segmentPlace(natural, 0), (SegmentPlace{true, 3, 72}));
  EXPECT_EQ(segmentPlace(natural, 1), (SegmentPlace{true, 75, 82}));
  EXPECT_EQ(segmentPlace(natural, 2), (SegmentPlace{false, 0, 0}));
  EXPECT_EQ(segmentPlace(natural, -1), (SegmentPlace{false, 0, 0}));
  EXPECT_EQ(segmentLook(1, 1), (SegmentLook{true, 600}));
  EXPECT_EQ(segmentLook(0, 1), (SegmentLook{false, 500}));
  EXPECT_EQ(segmentLook(-1, -1), (SegmentLook{false, 500}));

  EXPECT_EQ(segmentedPick("week", "week"), std::nullopt);
  EXPECT_EQ(segmentedPick("week", "day"), QString("day"));
  EXPECT_EQ(segmentedPick("nothing", "week"), QString("week"));  // no selection: every press picks
}

TEST(CheckRow, KeyOrShortValueSizedFirst) {
  struct Case {
    bool iphone, valueFirst, hasInfo;
    double width, key, value;
    CheckRowWidths expected;
  };
  // Room: width − info room − 2 gaps − the least space (Mac 12, 12, 12;
  // narrow 10, 10, 8).
  const Case cases[]{
      {false, false, false, 400, 100, 80, {100, 80, 0}},   // both fit
      {false, false, false, 200, 150, 80, {150, 14, 0}},   // Mac: the key first, the value shrinks
      {false, true, false, 200, 150, 80, {150, 14, 0}},    // a short value counts on the narrow look only
      {true, true, false, 200, 150, 80, {92, 80, 0}},      // narrow: the short value first
      {true, false, false, 200, 150, 80, {150, 22, 0}},
      {false, false, true, 300, 150, 80, {150, 64, 50}},   // the info button (38) and its gap
      {true, false, true, 300, 150, 80, {150, 74, 48}},
      {false, false, false, 20, 150, 80, {0, 0, 0}},       // no room at all: nothing below 0
  };
  for (const Case& c : cases)
    EXPECT_EQ(checkRowWidths(c.iphone, c.valueFirst, c.width, c.hasInfo, 38, c.key, c.value),
              c.expected)
        << c.iphone << c.valueFirst << c.hasInfo << " " << c.width;
  EXPECT_EQ(checkRowLook(false), (CheckRowLook{7, 14, 12, 12, 12, kHorizontalFit, 11, 9}));
  EXPECT_EQ(checkRowLook(true), (CheckRowLook{5, 12, 10, 8, 10, kFixedSize, 11, 9}));
}

TEST(TextFit, MinimumPixelSizeRoundsDown) {
  struct Case {
    double size, scale;
    int pixels;
  };
  // 14 × 0.85 is 11.899…, 20 × 0.7 is 14.000…02 and 100 × 0.29 is 28.999…96
  // in doubles: the whole pixels below, as the texts have always had.
  for (const Case& c : {Case{14, 0.8, 11}, Case{14, 0.75, 10}, Case{14, 0.85, 11}, Case{14, 0.65, 9},
                        Case{17, 0.8, 13}, Case{20, 0.7, 14}, Case{100, 0.29, 28}, Case{12, 1, 12}})
    EXPECT_EQ(minimumPixelSize(c.size, c.scale), c.pixels) << c.size << " x " << c.scale;
}

TEST(RollingSlots, CountFromTheEnd) {
  const auto before = rollingSlots("1h 5m");
  ASSERT_EQ(before.size(), 5);
  EXPECT_EQ(before[0], (RollingSlot{4, "1"}));
  EXPECT_EQ(before[4], (RollingSlot{0, "m"}));
  const auto after = rollingSlots("1h 15m");
  EXPECT_EQ(after[5], (RollingSlot{0, "m"}));  // unchanged
  EXPECT_EQ(after[4], (RollingSlot{1, "5"}));  // unchanged
  EXPECT_EQ(after[0], (RollingSlot{5, "1"}));  // new
  EXPECT_EQ(after[3], (RollingSlot{2, "1"}));  // was the blank: rolls
  EXPECT_EQ(after[2], (RollingSlot{3, " "}));  // was "h": rolls
  // A flag and an accented letter are one slot each.
  const auto clusters = rollingSlots(QString::fromUtf8("e\u0301\U0001F1E9\U0001F1EA"));
  ASSERT_EQ(clusters.size(), 2);
  EXPECT_EQ(clusters[0].id, 1);
  EXPECT_TRUE(rollingSlots("").isEmpty());
}

struct SwipeCase {
  const char* name;
  std::vector<ScrollFacts> events;
  std::vector<int> steps;  // the non-zero steps taken, in order
};

TEST(SwipeTracker, FiresOncePerGesture) {
  using P = ScrollPhase;
  const std::vector<SwipeCase> cases{
      {"95 right, 10 down", {{true, false, P::Began, 50, 5}, {true, false, P::Changed, 45, 5}, {true, false, P::Changed, 60, 0}, {true, false, P::Ended, 0, 0}}, {-1}},
      {"vertical share too big until later", {{true, false, P::Began, -120, 70}, {true, false, P::Changed, -30, 0}}, {+1}},
      {"exactly 90 does not fire", {{true, false, P::Began, 90, 0}, {true, false, P::Ended, 0, 0}}, {}},
      {"exactly twice the vertical does not fire", {{true, false, P::Began, 92, 46}}, {}},
      {"91 against 45 fires", {{true, false, P::Began, 91, 45}}, {-1}},
      {"mouse wheel never", {{false, false, P::None, 500, 0}}, {}},
      {"momentum never", {{true, false, P::Began, 50, 0}, {true, false, P::Ended, 0, 0}, {true, true, P::None, 200, 0}}, {}},
      {"past 180 in one gesture: once", {{true, false, P::Began, 100, 0}, {true, false, P::Changed, 100, 0}}, {-1}},
      {"two gestures: twice", {{true, false, P::Began, 100, 0}, {true, false, P::Ended, 0, 0}, {true, false, P::Began, -100, 0}}, {-1, +1}},
      {"phaseless events accumulate", {{true, false, P::None, 50, 0}, {true, false, P::None, 50, 0}}, {-1}},
      {"ended clears the sums, fired stays", {{true, false, P::Began, 95, 0}, {true, false, P::Ended, 0, 0}, {true, false, P::None, 95, 0}}, {-1}},
      // Without phases (X11), a quiet gap of more than 150 ms ends a gesture.
      {"phaseless gestures apart: each steps once",
       {{true, false, P::None, 50, 0, 0}, {true, false, P::None, 50, 0, 16}, {true, false, P::None, 50, 0, 32},
        {true, false, P::None, -60, 0, 300}, {true, false, P::None, -60, 0, 316}},
       {-1, +1}},
      {"a pause of exactly 150 ms keeps the gesture", {{true, false, P::None, 100, 0, 0}, {true, false, P::None, 100, 0, 150}}, {-1}},
      {"a pause of 151 ms begins another", {{true, false, P::None, 100, 0, 0}, {true, false, P::None, 100, 0, 151}}, {-1, -1}},
      {"the gap starts the sums afresh", {{true, false, P::None, 80, 0, 0}, {true, false, P::None, 80, 0, 200}}, {}},
      {"a wheel between does not bridge a gap",
       {{true, false, P::None, 100, 0, 0}, {false, false, P::None, 0, 0, 100}, {true, false, P::None, 100, 0, 200}},
       {-1, -1}},
  };
  for (const auto& c : cases) {
    SwipeTracker tracker;
    std::vector<int> steps;
    for (const auto& e : c.events)
      if (int s = tracker.handle(e)) steps.push_back(s);
    EXPECT_EQ(steps, c.steps) << c.name;
  }
}

TEST(FitFirst, FirstThatFitsElseLast) {
  const std::vector<double> widths{300, 200, 80};
  EXPECT_EQ(fitFirst(widths, 400), 0);
  EXPECT_EQ(fitFirst(widths, 300), 0);
  EXPECT_EQ(fitFirst(widths, 250), 1);
  EXPECT_EQ(fitFirst(widths, 10), 2);
  EXPECT_EQ(fitFirst({}, 10), -1);
}

TEST(Bars, ValueBarAndProgressFill) {
  EXPECT_EQ(valueBarWidth(0, 200, 60), 5);
  EXPECT_EQ(valueBarWidth(2, 200, 60), 140);
  EXPECT_EQ(valueBarWidth(0.5, 200, 60), 70);
  EXPECT_EQ(valueBarWidth(1, 60, 58), 5);  // narrower than reserve + 5
  EXPECT_EQ(valueBarWidth(-1, 200, 60), 5);
  EXPECT_EQ(valueBarWidth(std::nan(""), 200, 60), 5);
  EXPECT_EQ(progressFillWidth(0, 320), 6);
  EXPECT_EQ(progressFillWidth(1, 320), 320);
  EXPECT_EQ(progressFillWidth(0.5, 320), 160);
  EXPECT_EQ(progressFillWidth(std::nan(""), 320), 6);
}

TEST(Motion, SpringsSettleAndTheStillSwitchStopsThem) {
  EXPECT_NEAR(settleSeconds(motion::body), 0.377, 0.002);
  EXPECT_NEAR(settleSeconds(motion::segmented), 0.364, 0.002);
  EXPECT_NEAR(settleSeconds(motion::tableToggle), 0.270, 0.002);
  EXPECT_EQ(settleSeconds({0, 0.85}), 0);
  EXPECT_EQ(motionMs(motion::body, false), 377);
  EXPECT_EQ(motionMs(motion::body, true), 0);
  EXPECT_EQ(motionMs(motion::rootFade, false), 350);
  EXPECT_EQ(motionMs(motion::rootFade, true), 0);
  EXPECT_EQ(motionMs(motion::crossFade, false), 200);
}

TEST(Motion, KeyedSpringsRunOnlyForANewKey) {
  struct Case {
    std::optional<QString> shown;
    QString now;
    bool still;
    int ms;
  };
  const Case cases[]{{std::nullopt, "Today|2h|5", false, 0},  // first drawn
                     {"Today|2h|5", "Today|2h|5", false, 0},   // a refresh with the same figures
                     {"Today|2h|5", "Today|2h 1m|5", false, 377},
                     {"Today|2h|5", "Yesterday|1h|4", true, 0}};
  for (const Case& c : cases) EXPECT_EQ(keyedMotionMs(motion::body, c.shown, c.now, c.still), c.ms) << c.now.toStdString();
  EXPECT_EQ(paneSlide(+1, 600), (PaneSlide{600, -600}));  // forward: in from the trailing edge
  EXPECT_EQ(paneSlide(-1, 600), (PaneSlide{-600, 600}));
  EXPECT_EQ(paneSlide(0, 600), (PaneSlide{0, 0}));         // after a pick: a fade in place
}

}  // namespace
}  // namespace panel::views
