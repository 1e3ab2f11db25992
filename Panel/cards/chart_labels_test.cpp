#include "Panel/cards/chart_labels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Panel/testing/qt_support.h"

namespace panel::cards {
namespace {

using model::Mark;

QList<std::optional<QString>> labels(std::initializer_list<const char*> texts) {
  QList<std::optional<QString>> out;
  for (const char* t : texts) out.push_back(t ? std::optional<QString>(QString::fromUtf8(t)) : std::nullopt);
  return out;
}

TEST(MarkLabels, LastLabelPulledLeftAndEarlierOnesKeptClearOfIt) {
  // 24 slots of 10 points: marks at 0, 6, 12, 18, 24 hours labelled "00" …;
  // the last has no label, as the hour chart's marks.
  const QList<Mark> hours{{0, "00"}, {6, "06"}, {12, "12"}, {18, "18"}, {24, std::nullopt}};
  // w = 2 × 14 × 0.6 + 4 = 20.8. The last labelled mark (18) starts at 184,
  // pulled to 240 − 20.8 + 4 = 223.2 only when that is smaller: 184 stays.
  const auto placed = markLabels(hours, 10, 240, 14);
  EXPECT_EQ(placed, (std::map<int, double>{{0, 4}, {1, 64}, {2, 124}, {3, 184}}));

  // Labelled at 24: it would start at 244 and ends up at 240 − 20.8 + 4.
  const QList<Mark> withEnd{{0, "00"}, {6, "06"}, {12, "12"}, {18, "18"}, {24, "24"}};
  const auto end = markLabels(withEnd, 10, 240, 14);
  EXPECT_DOUBLE_EQ(end.at(4), 223.2);
  // 18 starts at 184 and ends at 204.8, which must stay at most 223.2 − 6.
  EXPECT_TRUE(end.contains(3));
  // A narrower chart: the label at 24 is pulled to 163.2, and 18's would end
  // at 7.5 × 18 + 4 + 20.8 = 159.8, closer to it than 6 points.
  const auto narrow = markLabels(withEnd, 7.5, 180, 14);
  EXPECT_DOUBLE_EQ(narrow.at(4), 163.2);
  EXPECT_FALSE(narrow.contains(3));
  EXPECT_TRUE(narrow.contains(2));
}

TEST(MarkLabels, UnlabelledMarksNeverPlacedAndOneLabelAlwaysIs) {
  EXPECT_TRUE(markLabels({{0, std::nullopt}, {3, std::nullopt}}, 10, 100, 14).empty());
  EXPECT_TRUE(markLabels({}, 10, 100, 14).empty());
  // However narrow the chart, the one labelled mark gets its label.
  const auto one = markLabels({{0, "January"}}, 1, 10, 14);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_LT(one.at(0), 0);
  // Labels closer than 6 points to the one before are left out.
  const auto crowded = markLabels({{0, "a"}, {1, "b"}, {2, "c"}, {10, "d"}}, 10, 200, 14);
  // w = 12.4: a at 4 ends 16.4; b at 14 < 22.4 is left out; c at 24 stays.
  EXPECT_EQ(crowded, (std::map<int, double>{{0, 4}, {2, 24}, {3, 104}}));
}

TEST(BarLabels, CollisionsDropTheLaterLabelUnlessASmallerNumberReplaces) {
  // w("30") = 2 × 14 × 0.62 + 4 = 21.36: neighbours 10 apart collide.
  EXPECT_EQ(barLabels(labels({"30", "31"}), 10, 14), (std::map<int, QString>{{0, "30"}}));
  EXPECT_EQ(barLabels(labels({"31", "1"}), 10, 14), (std::map<int, QString>{{1, "1"}}));
  EXPECT_EQ(barLabels(labels({"May", "Jun"}), 10, 14), (std::map<int, QString>{{0, "May"}}));
  // "1" replaces "31" and is compared again with "30", which it clears.
  EXPECT_EQ(barLabels(labels({"30", nullptr, "31", "1"}), 12, 14), (std::map<int, QString>{{0, "30"}, {3, "1"}}));
  // A wide smaller number replaces one kept label after the other.
  EXPECT_EQ(barLabels(labels({"1", nullptr, "2", "-1000000000"}), 10, 14),
            (std::map<int, QString>{{3, "-1000000000"}}));
  // A dropped label is gone: "3" compares with "1", not with the dropped "2".
  EXPECT_EQ(barLabels(labels({"1", "2", "3"}), 12, 14), (std::map<int, QString>{{0, "1"}, {2, "3"}}));
  // Wide slots keep everything; an empty text is a label too.
  EXPECT_EQ(barLabels(labels({"Mon", "", nullptr, "Thu"}), 60, 14),
            (std::map<int, QString>{{0, "Mon"}, {1, ""}, {3, "Thu"}}));
}

TEST(TipX, RightOfThePointerElseLeftNeverBelowZero) {
  EXPECT_DOUBLE_EQ(tipX(100, 400, 120), 112);
  EXPECT_DOUBLE_EQ(tipX(300, 400, 120), 168);  // 312 + 120 > 400: flips left
  EXPECT_DOUBLE_EQ(tipX(50, 100, 120), 0);     // flipped and clamped
  EXPECT_DOUBLE_EQ(tipX(std::nan(""), 400, 120), 0);
}

TEST(AvgLabel, BandsDecideWhereTheAverageLabelGoes) {
  // Average line at y = 100 in a chart 300 wide, its label 40 wide.
  const struct {
    QList<double> tops;
    QPointF expected;
  } cases[] = {
      {{}, {260, 84}},                // free: above, flush right
      {{80}, {260, 101}},             // a label reaches into the band above only: below
      {{110}, {260, 84}},             // into the band below only: stays above
      {{80, 110}, {0, 84}},           // both bands: left edge, above
      {{90}, {0, 84}},                // one label across the line takes both
      {{69}, {260, 84}},              // 69 + 15 = 84 is not below 100 − 16
      {{70}, {260, 101}},             // 70 + 15 = 85 reaches in
      {{117}, {260, 84}},             // 117 is not above 100 + 17
  };
  for (const auto& c : cases) EXPECT_EQ(avgLabelPosition(100, c.tops, 300, 40), c.expected) << c.tops.size();
}

TEST(CharacterCount, CountsWhatAReaderSees) {
  EXPECT_EQ(characterCount(u""), 0);
  EXPECT_EQ(characterCount(u"Jan 12"), 6);
  EXPECT_EQ(characterCount(u"Şub"), 3);
  EXPECT_EQ(characterCount(u"e\u0301"), 1);        // e and a combining accent
  EXPECT_EQ(characterCount(u"\U0001F600x"), 2);   // a surrogate pair and a letter
}

}  // namespace
}  // namespace panel::cards
