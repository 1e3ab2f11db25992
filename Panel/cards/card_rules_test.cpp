// The small rules of the legend, the most-used list, the slice rows, the
// data table and the number readers they share.
#include <gtest/gtest.h>

#include <cmath>

#include "Panel/cards/legend_rules.h"
#include "Panel/cards/list_rules.h"
#include "Panel/cards/number_text.h"
#include "Panel/cards/slice_rules.h"
#include "Panel/cards/table_rules.h"
#include "Panel/testing/qt_support.h"

namespace panel::cards {
namespace {

// decimalNumber takes an optional sign, a point at either end and an exponent. It refuses blanks,
// spaces, a percent sign, inf, nan, a lone point, a bare exponent and hex.
TEST(NumberText, DecimalAndWholeNumbersReadStrictly) {
  const struct {
    const char16_t* text;
    std::optional<double> value;
  } decimals[] = {{u"35", 35},   {u"35.5", 35.5}, {u"-.5", -0.5}, {u"+2", 2},   {u"1e3", 1000},
                  {u"5.", 5},    {u"", {}},       {u"35%", {}},   {u" 35", {}}, {u"35 ", {}},
                  {u"inf", {}},  {u"nan", {}},    {u".", {}},     {u"1e", {}},  {u"0x10", {}}};
  for (const auto& c : decimals) EXPECT_EQ(decimalNumber(c.text), c.value) << QString::fromUtf16(c.text).toStdString();
  // An exponent too large overflows to infinity rather than failing.
  EXPECT_TRUE(std::isinf(*decimalNumber(u"1e999")));

  EXPECT_EQ(wholeNumber(u"31"), 31);
  EXPECT_EQ(wholeNumber(u"+7"), 7);
  // wholeNumber spans the full 64-bit range. It refuses one past the top, an empty text or lone
  // sign, a decimal point, a space and a non-ASCII digit.
  EXPECT_EQ(wholeNumber(u"-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(wholeNumber(u"9223372036854775807"), INT64_MAX);
  for (const char16_t* bad : {u"9223372036854775808", u"", u"-", u"1.0", u" 1", u"٣"}) {
    EXPECT_EQ(wholeNumber(bad), std::nullopt);
  }
}

TEST(Legend, ValuesAndArrangements) {
  // shortValue keeps what stands before " / ", and only the iPhone look shortens a legend value
  // with it.
  EXPECT_EQ(shortValue("2h 5m / 18%"), "2h 5m");
  EXPECT_EQ(shortValue("2h 5m"), "2h 5m");
  EXPECT_EQ(shortValue(" / 18%"), "");
  EXPECT_EQ(legendValue(Platform::Mac, "2h / 18%"), "2h / 18%");
  EXPECT_EQ(legendValue(Platform::Iphone, "2h / 18%"), "2h");

  using Lines = QList<QList<int>>;
  // legendLines(arrangement, count) lists each line's entries. With three entries, 2 gives
  // [0,1][2], 3 gives [0,2][1] and 4 gives [0][1,2]; 5 pairs entries and keeps only the first
  // four. No entries still give one empty line.
  EXPECT_EQ(legendLines(1, 0), Lines{{}});
  EXPECT_EQ(legendLines(1, 5), (Lines{{0, 1, 2, 3, 4}}));
  EXPECT_EQ(legendLines(2, 1), (Lines{{0}}));  // no second line at all
  EXPECT_EQ(legendLines(2, 3), (Lines{{0, 1}, {2}}));
  EXPECT_EQ(legendLines(3, 3), (Lines{{0, 2}, {1}}));
  EXPECT_EQ(legendLines(4, 3), (Lines{{0}, {1, 2}}));
  EXPECT_EQ(legendLines(5, 6), (Lines{{0, 1}, {2, 3}}));  // only entries 0 to 3

  // Entries 100, 40, 40, 100 wide: one row needs 328.
  const QList<double> widths{100, 40, 40, 100};
  // Gaps are 16, so one row needs 280 of entries plus three gaps, 328. At 300, arrangement 2 fits
  // with its widest line at 100 + 40 + 16 = 156. At 100 nothing fits and the last arrangement, 5,
  // is taken.
  EXPECT_EQ(legendArrangement(widths, 328), 1);
  EXPECT_EQ(legendArrangement(widths, 300), 2);  // [0,1][2,3] needs 156
  EXPECT_DOUBLE_EQ(legendIdealWidth(2, widths), 156);
  EXPECT_DOUBLE_EQ(legendIdealWidth(4, widths), 216);
  // Arrangement 2 would need 100 + 100 + 16 = 216 here, so 3 wins with 110 + 16 = 126.
  EXPECT_EQ(legendArrangement({100, 100, 10, 10}, 130), 3);  // [0,2][1,3] is 126 wide
  EXPECT_EQ(legendArrangement(widths, 100), 5);
  EXPECT_EQ(legendArrangement({}, 0), 1);  // an empty legend fits as one empty row
  // Shrinking lines: the first entry keeps its width, the second yields.
  EXPECT_EQ(shrunkWidths({100, 100}, 150), (QList<double>{100, 34}));
  // The second entry gets what is left after the first and a gap of 16: 150 − 100 − 16 = 34. At 80
  // the first itself shrinks to 80 − 16 = 64 and the second to 0. A lone entry takes the whole
  // width.
  EXPECT_EQ(shrunkWidths({100, 100}, 80), (QList<double>{64, 0}));
  EXPECT_EQ(shrunkWidths({40, 50}, 300), (QList<double>{40, 50}));
  EXPECT_EQ(shrunkWidths({100}, 60), (QList<double>{60}));
}

TEST(Legend, LayoutOfEachLook) {
  const QList<double> widths{100, 40, 40, 100};
  EXPECT_EQ(legendLayout(Platform::Mac, widths, 100), (LegendLayout{1, {}}));  // the Mac look flows
  EXPECT_EQ(legendLayout(Platform::Iphone, widths, 328), (LegendLayout{1, {{{0, 1, 2, 3}, std::nullopt}}}));
  EXPECT_EQ(legendLayout(Platform::Iphone, widths, 300),
            (LegendLayout{2, {{{0, 1}, std::nullopt}, {{2, 3}, std::nullopt}}}));
  // Nothing fits: the last arrangement, whose lines shrink their entries.
  const auto shrinking = legendLayout(Platform::Iphone, widths, 100).lines;
  EXPECT_EQ(legendLayout(Platform::Iphone, widths, 100).arrangement, 5);
  // At 100 the pairs overflow: [0, 1] shrinks to 84 and 0 as above, and [2, 3] keeps 40 and gives
  // the second 100 − 40 − 16 = 44.
  EXPECT_EQ(shrinking, (QList<LegendLine>{{{0, 1}, QList<double>{84, 0}}, {{2, 3}, QList<double>{40, 44}}}));
  EXPECT_EQ(legendEntryWidth(shrinking[1], 1, 97), 44);
  EXPECT_EQ(legendEntryWidth(shrinking[1], 2, 97), 97);  // past the line: its own width
  EXPECT_EQ(legendEntryWidth(LegendLine{{0, 1}, std::nullopt}, 0, 97), 97);
}

TEST(List, HeaderBarsSpacesAndDividers) {
  model::ListVm list;
  list.note = "Most used";
  EXPECT_EQ(listHeaderText(list), "Most used");
  list.filter = "9:00–10:00";
  EXPECT_EQ(listHeaderText(list), "9:00–10:00");

  // The percent text becomes a fraction; malformed text and an infinite value give 0.
  EXPECT_DOUBLE_EQ(barFraction(u"35"), 0.35);
  EXPECT_DOUBLE_EQ(barFraction(u"35.5"), 0.355);
  for (const char16_t* bad : {u"", u"35%", u" 35", u"35 ", u"1e999", u"n/a"}) EXPECT_DOUBLE_EQ(barFraction(bad), 0);

  model::ListRow row;
  row.name = "Safari";
  EXPECT_EQ(rowTextKey(row), "Safari|");
  row.sub = "Mac";
  EXPECT_EQ(rowTextKey(row), "Safari|Mac");

  // Every row has top space except the first when there is no header. A divider falls between
  // rows, so neither a single row nor the last one gets one.
  EXPECT_FALSE(rowHasTopSpace(0, false));
  EXPECT_TRUE(rowHasTopSpace(0, true));
  EXPECT_TRUE(rowHasTopSpace(1, false));
  EXPECT_FALSE(rowHasDivider(0, 1));
  EXPECT_TRUE(rowHasDivider(1, 3));
  EXPECT_FALSE(rowHasDivider(2, 3));
  EXPECT_EQ(appRowLook(Platform::Mac).dividerInset, 48);
  EXPECT_FALSE(appRowLook(Platform::Iphone).showsSub);
}

TEST(List, DurationReserveFromTheWidestDuration) {
  const struct {
    QList<double> widths;
    double expected;
  } cases[] = {
      {{79.6, 55, 20}, 80 + 8},  // three years' hours: the widest, rounded up, and the gap
      {{20, 79.6}, 80 + 8},      // wherever it stands
      {{40, 61}, 70},            // short durations keep the usual room
      {{62}, 70},                // exactly the usual room
      {{}, 70},                  // no rows
      {{std::nan(""), 90}, 98},  // a width that is not a number counts for nothing
  };
  // The reserve is the widest width rounded up plus the gap, with 70 as its floor: 79.6 → 80 + 8 =
  // 88, while 62 + 8 = 70 meets the floor exactly.
  for (const auto& c : cases) EXPECT_EQ(durationReserve(c.widths, 8), c.expected) << c.widths.size();
}

TEST(AppRows, NameSizeAndWidth) {
  // A name shrinks to whole pixels: 17 × 0.8 = 13.6 → 13.
  EXPECT_EQ(nameMinimumPixelSize(17, 0.8), 13);
  EXPECT_EQ(nameMinimumPixelSize(17, 1.0), 17);
  struct Case {
    double natural, room;
    bool subShown;
    double subWidth, expected;
  };
  // With the secondary text shown, the name is capped at the room less the secondary text and the
  // gap, 200 − 40 − 5 = 155; without it, the cap is the room alone.
  const Case cases[] = {
      {80, 200, true, 40, 80},    // fits beside the secondary text
      {180, 200, true, 40, 155},  // cut to what the secondary text and its gap leave
      {180, 200, false, 40, 180}, // no secondary text: the whole line
      {250, 200, false, 40, 200},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nameWidthBesideSub(c.natural, c.room, c.subShown, c.subWidth, 5), c.expected) << c.natural << " " << c.room;
  }
}

TEST(Slices, TitlesSubsAndFillBars) {
  // The title splits at the em space (U+2003) into name and hours; a third part is dropped.
  EXPECT_EQ(sliceTitle(QString::fromUtf16(u"Morning\u200306–12")), (SliceTitle{"Morning", QString::fromUtf16(u"06–12")}));
  EXPECT_EQ(sliceTitle("Morning"), (SliceTitle{"Morning", std::nullopt}));
  EXPECT_EQ(sliceTitle(QString::fromUtf16(u"A\u2003B\u2003C")), (SliceTitle{"A", QString("B")}));
  EXPECT_EQ(sliceTitle(""), (SliceTitle{"", std::nullopt}));

  // A trailing percentage is dropped along with the text after a colon. Text that ends in % but
  // holds no space, or does not end in %, is kept whole.
  EXPECT_EQ(shortSub("Messages 21%"), "Messages");
  EXPECT_EQ(shortSub("Maps: Directions 21%"), "Maps");
  EXPECT_EQ(shortSub("21%"), "21%");       // ends in % but holds no space
  EXPECT_EQ(shortSub("Mail %21"), "Mail %21");

  const struct {
    std::optional<double> fill;
    double level;
    const char* label;
  } fills[] = {{std::nullopt, 0, "0.0 / 6 h"}, {0.0, 0, "0.0 / 6 h"}, {0.5, 3, "3.0 / 6 h"},
               {0.58, 3.48, "3.5 / 6 h"},      {1.7, 6, "6.0 / 6 h"},  {-0.2, 0, "0.0 / 6 h"},
               {std::nan(""), 0, "0.0 / 6 h"}};
  // The fill times 6 is clamped to 0..6, with none or NaN read as 0, and the label shows it to one
  // decimal: 0.58 → 3.48 → "3.5 / 6 h", and 1.7 → 6.
  for (const auto& c : fills) {
    const double level = fillLevel(c.fill);
    EXPECT_NEAR(level, c.level, 1e-12);
    EXPECT_EQ(fillLabel(level), c.label);
  }
  const double level = fillLevel(0.58);
  // Level 3.48 fills three segments, 0.48 of the fourth and none of the last two.
  const double shares[] = {1, 1, 1, 0.48, 0, 0};
  for (int i = 0; i < kFillSegments; ++i) EXPECT_NEAR(segmentShare(level, i), shares[i], 1e-9) << i;
  EXPECT_DOUBLE_EQ(sliceRowLook(Platform::Iphone).fillBarWidth, 60);
  EXPECT_TRUE(sliceRowLook(Platform::Mac).showsHours);
}

TEST(Table, SpacingSpreadsOrScrolls) {
  const struct {
    double natural;
    double available;
    int columns;
    TableSpacing spacing;
  } cases[] = {
      {300, 400, 4, {false, 16 + 100.0 / 3}},
      {300, 400, 2, {false, 116}},
      {300, 400, 1, {false, 116}},
      {500, 400, 4, {true, 16}},
      {400, 400, 4, {false, 16}},
      {0, 400, 4, {false, 16}},    // not measured yet
      {300, 0, 4, {false, 16}},
      {std::nan(""), 400, 4, {false, 16}},
  };
  // Spare room spreads over the gaps: (400 − 300) / 3 extra for four columns, and 100 for two
  // columns and also for one. A table wider than the room scrolls at 16, and a zero, unmeasured or
  // NaN width keeps 16.
  for (const auto& c : cases) EXPECT_EQ(tableSpacing(c.natural, c.available, c.columns), c.spacing) << c.natural;
  EXPECT_DOUBLE_EQ(tableLook(Platform::Mac).cellPadding, 2.5);
  EXPECT_EQ(tableCellColor(true, 0), palette::tertiaryText);
  EXPECT_EQ(tableCellColor(false, 0), palette::secondaryText);
  EXPECT_EQ(tableCellColor(false, 3), palette::primaryText);
  EXPECT_DOUBLE_EQ(tableLook(Platform::Iphone).fontSize, 14);

  // The first column leads and the rest trail, all centred vertically; the header uses weight 500
  // and the body 400.
  EXPECT_EQ(tableCellLook(true, 0), (TableCellLook{"tableHead", 500, Qt::AlignLeft | Qt::AlignVCenter}));
  EXPECT_EQ(tableCellLook(true, 2), (TableCellLook{"tableHead", 500, Qt::AlignRight | Qt::AlignVCenter}));
  EXPECT_EQ(tableCellLook(false, 0), (TableCellLook{"tableCell", 400, Qt::AlignLeft | Qt::AlignVCenter}));
  EXPECT_EQ(tableCellLook(false, 1), (TableCellLook{"tableCell", 400, Qt::AlignRight | Qt::AlignVCenter}));
}

}  // namespace
}  // namespace panel::cards
