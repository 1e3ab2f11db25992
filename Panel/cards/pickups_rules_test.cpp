/*
 * Tests the pickups rules with hand-built Pickups. dayPickups gives hour h the value h.
 * stripPickups gives day d the count 70 + d, leaves the second day unlabelled and puts the last
 * day in the future. The cases cover which chart each mode gives, which marks it keeps, how the
 * first pickup's hour is read, and the statistics and first-app column arithmetic.
 */
#include "Panel/cards/pickups_rules.h"

#include <gtest/gtest.h>

#include "Panel/testing/qt_support.h"

namespace panel::cards {
namespace {

using model::Mark;
using model::Pickups;

Pickups dayPickups(int hours) {
  Pickups p;
  // Set even for 0 hours, so the list exists and only its length decides.
  p.byHour = QList<double>();
  for (int h = 0; h < hours; ++h) p.byHour->push_back(h);
  return p;
}

Pickups stripPickups(int days) {
  Pickups p;
  model::CountStrip strip;
  strip.yMax = 90;
  strip.avg = model::Tick{74, "74", std::nullopt};
  for (int d = 0; d < days; ++d) {
    model::CountBar bar;
    // The second day's empty label checks that empty labels are dropped.
    bar.label = d == 1 ? QString() : QString::number(d + 1);
    bar.count = 70 + d;
    bar.future = d == days - 1;
    bar.tip = model::CountTip{"Day", "70"};
    strip.bars.push_back(bar);
  }
  p.week = strip;
  return p;
}

TEST(PickupsBars, HoursOfADay) {
  Pickups p = dayPickups(24);
  // Only two tips, so later hours get none.
  p.hourTips = QList<model::CountTip>{{"0:00", "0"}, {"1:00", "1"}};
  p.color = "#ff9500";
  p.firstPickup = "07:42";
  const auto spec = pickupsBars(p, {}, u"day");
  ASSERT_TRUE(spec);
  ASSERT_EQ(spec->items.size(), 24);
  EXPECT_EQ(spec->items[1].tip, (model::CountTip{"1:00", "1"}));
  EXPECT_EQ(spec->items[2].tip, std::nullopt);
  EXPECT_EQ(spec->items[5].color, hexColor(std::optional<QString>("#ff9500")));
  EXPECT_EQ(spec->items[5].label, std::nullopt);
  // Values 0 to 23 give 23.
  EXPECT_DOUBLE_EQ(spec->yMax, 23);  // the largest hour without hourMax
  EXPECT_EQ(spec->avg, std::nullopt);
  EXPECT_EQ(spec->marks, hourMarks());
  EXPECT_EQ(spec->marker, 7);

  // A given hourMax of 0 is kept as it is.
  p.hourMax = 0;
  EXPECT_DOUBLE_EQ(pickupsBars(p, {}, u"day")->yMax, 0);  // the chart scales it to 1
  // The usage chart's marks when it has at least two.
  const QList<Mark> two{{0, "0"}, {12, "12"}};
  EXPECT_EQ(pickupsBars(p, two, u"day")->marks, two);
  // A single mark is not enough, so the hour marks are used.
  EXPECT_EQ(pickupsBars(p, {{0, "0"}}, u"day")->marks, hourMarks());
  // Not 24 values, or none: no chart.
  for (int n : {23, 25}) EXPECT_EQ(pickupsBars(dayPickups(n), {}, u"day"), std::nullopt);
  EXPECT_EQ(pickupsBars(Pickups{}, {}, u"day"), std::nullopt);
  // No colour: the accent blue.
  EXPECT_EQ(pickupsBars(dayPickups(24), {}, u"day")->items[0].color, palette::accentBlue);
}

TEST(PickupsBars, DaysOfAPeriod) {
  const Pickups week = stripPickups(7);
  // A week builds its own boundary marks and ignores the caller's.
  const auto spec = pickupsBars(week, {{0, "Mon"}}, u"week");
  ASSERT_TRUE(spec);
  EXPECT_EQ(spec->items[0].label, QString("1"));
  EXPECT_EQ(spec->items[1].label, std::nullopt);  // an empty label draws nothing
  EXPECT_EQ(spec->items[6].color, palette::fillColor);  // a future day
  EXPECT_EQ(spec->items[6].tip, (model::CountTip{"Day", "70"}));
  EXPECT_DOUBLE_EQ(spec->items[3].value, 73);
  EXPECT_DOUBLE_EQ(spec->yMax, 90);
  EXPECT_EQ(spec->avg, week.week->avg);
  EXPECT_EQ(spec->marker, std::nullopt);
  ASSERT_EQ(spec->marks.size(), 8);  // a dashed line at every day boundary
  for (int i = 0; i <= 7; ++i) EXPECT_EQ(spec->marks[i], (Mark{double(i), std::nullopt}));

  const Pickups month = stripPickups(31);
  const QList<Mark> chartMarks{{0, "Jan 1"}, {14, "Jan 15"}, {31.6, std::nullopt}};
  const auto monthly = pickupsBars(month, chartMarks, u"month");
  EXPECT_EQ(monthly->items[0].label, std::nullopt);  // months never label bars
  // 31.6 made whole is 31, the bar count, so these marks are kept.
  EXPECT_EQ(monthly->marks, chartMarks);              // 31.6 cut to 31 = the bar count
  // The last mark at 30 does not match 31 bars, so no marks.
  EXPECT_TRUE(pickupsBars(month, {{0, "Jan 1"}, {30, std::nullopt}}, u"month")->marks.isEmpty());
  EXPECT_TRUE(pickupsBars(month, {}, u"all")->marks.isEmpty());
  // Not a day and no strip: no chart, even with hourly values.
  EXPECT_EQ(pickupsBars(dayPickups(24), {}, u"week"), std::nullopt);  // no strip
}

TEST(PickupsBars, MarkerHour) {
  const struct {
    const char* first;
    std::optional<int> hour;
  } cases[] = {{"07:42", 7}, {"23:05", 23}, {":7:05", 7}, {"7", 7}, {"-1:00", -1},
               {"ab:05", {}}, {"", {}},     {":", {}},    {" 7:05", {}}};
  for (const auto& c : cases) {
    Pickups p;
    p.firstPickup = c.first;
    EXPECT_EQ(markerHour(p, u"day"), c.hour) << c.first;
    // Outside a day there is never a marker.
    EXPECT_EQ(markerHour(p, u"week"), std::nullopt);
  }
  EXPECT_EQ(markerHour(Pickups{}, u"day"), std::nullopt);
  const QList<Mark> marks = hourMarks();
  ASSERT_EQ(marks.size(), 5);
  EXPECT_EQ(marks[1], (Mark{6, QString("06")}));
  EXPECT_EQ(marks[4], (Mark{24, std::nullopt}));
}

TEST(PickupsTiles, StatisticsAndFirstAppColumns) {
  EXPECT_EQ(statsColumns(Platform::Mac), 6);
  EXPECT_EQ(statsColumns(Platform::Iphone), 3);
  EXPECT_EQ(statsCells(7, 6), 12);  // a row of 6, then 1 and 5 empty cells
  EXPECT_EQ(statsCells(6, 6), 6);
  EXPECT_EQ(statsCells(0, 6), 0);
  // Columns as wide as their widest tile, 12 apart.
  const QList<double> tiles{50, 60, 40, 70};
  // Column widths 50 and 70 plus one gap of 12.
  EXPECT_TRUE(statsFit(tiles, 2, 132));   // 50 + 70 + 12
  EXPECT_FALSE(statsFit(tiles, 2, 131));
  // Four tiles in six columns: the two empty columns count 0, so 220 plus five gaps of 12 fits
  // exactly at 280.
  EXPECT_TRUE(statsFit(tiles, 6, 220 + 60));

  // 5 rows: columns of 3 and 2 on the Mac look, one of 5 on the iPhone look.
  const int mac[] = {0, 0, 0, 1, 1};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(firstColumnOf(i, 5, 2), mac[i]);
    EXPECT_EQ(firstColumnOf(i, 5, 1), 0);
  }
  // No rows still gives column 0 rather than dividing by 0.
  EXPECT_EQ(firstColumnOf(0, 0, 2), 0);

  QList<model::FirstRow> rows;
  EXPECT_DOUBLE_EQ(maxFirstCount(rows), 1);
  rows.push_back({});
  rows.push_back({});
  // Two rows of count 0 give 0, not the 1 of an empty list.
  EXPECT_DOUBLE_EQ(maxFirstCount(rows), 0);
  EXPECT_DOUBLE_EQ(firstCountFraction(0, maxFirstCount(rows)), 0);  // all 0: empty bars
  rows[1].count = 40;
  // 10 of a largest count of 40 is 0.25.
  EXPECT_DOUBLE_EQ(firstCountFraction(10, maxFirstCount(rows)), 0.25);

  EXPECT_TRUE(firstRowHasDivider(false, false));
  EXPECT_FALSE(firstRowHasDivider(true, false));
  EXPECT_FALSE(firstRowHasDivider(false, true));
}

}  // namespace
}  // namespace panel::cards
