#include "Panel/cards/heat_texts.h"

#include <gtest/gtest.h>

#include "Panel/testing/qt_support.h"

namespace panel::cards {
namespace {

model::Dist threeRows() {
  model::Dist dist;
  dist.peakHeader = "total / peak";
  auto row = [](QString label, std::optional<model::IconVm> icon) {
    model::DistRow r{std::move(label), std::move(icon), {}, "2h 30m", "21:00"};
    for (int h = 0; h < 12; ++h) r.cells.push_back({0, {}});
    return r;
  };
  dist.total = row("All", std::nullopt);
  dist.rows = {row("Safari: Browser", model::IconVm{QString("com.apple.safari"), "S", false, {}, {}}),
               row("Other apps 12", std::nullopt)};
  return dist;
}

QStringList textsOf(const HeatTexts& t, Ink ink) {
  QStringList out;
  for (const PlacedText& p : t.texts) {
    if (p.ink == ink) out.push_back(p.text.text());
  }
  out.sort();
  return out;
}

TEST(HeatTexts, MacLabelsSumsAndPeaks) {
  const model::Dist dist = threeRows();
  const HeatGridLayout g = heatGridLayout(dist, 700, Platform::Mac, 14, heatRightTextWidth(dist, Platform::Mac));
  const HeatTexts t = layoutHeatTexts(dist, g, Platform::Mac);
  // The total's label and the other rows' sums in the secondary colour, the
  // badge's text too; the total's sum and the names in the primary colour.
  EXPECT_EQ(textsOf(t, Ink::Secondary), (QStringList{"+12", "2h 30m", "2h 30m", "All"}));
  // The name is cut to the column (116 less the icon and its spacing).
  EXPECT_EQ(textsOf(t, Ink::Primary), (QStringList{"2h 30m", "Other", QString::fromUtf16(u"Safari: Bro\u2026")}));
  EXPECT_TRUE(textsOf(t, Ink::Tertiary).contains("21:00"));
  EXPECT_TRUE(textsOf(t, Ink::Tertiary).contains("total / peak"));
  ASSERT_EQ(t.icons.size(), 1);
  EXPECT_EQ(t.icons.front().first, 1);
  EXPECT_EQ(t.icons.front().second.size(), QSizeF(20, 20));
  ASSERT_EQ(t.badges.size(), 1);
  EXPECT_DOUBLE_EQ(t.badges.front().height(), 20);
  EXPECT_GE(t.badges.front().width(), 20);
  // The peaks end at the grid's right edge.
  for (const PlacedText& p : t.texts) {
    if (p.text.text() == "21:00") {
      EXPECT_NEAR(p.at.x() + p.text.size().width(), 700, 0.01);
    }
  }
}

TEST(HeatTexts, IphoneIconsAloneHoursAndNoPeaks) {
  const model::Dist dist = threeRows();
  const HeatGridLayout g = heatGridLayout(dist, 390, Platform::Iphone, 0, heatRightTextWidth(dist, Platform::Iphone));
  const HeatTexts t = layoutHeatTexts(dist, g, Platform::Iphone);
  // No total label (an invisible placeholder), no name beside an icon, sums
  // in hours, no peaks and no peak header.
  EXPECT_EQ(textsOf(t, Ink::Primary), (QStringList{"2.5h"}));
  EXPECT_EQ(textsOf(t, Ink::Secondary).count("2.5h"), 2);
  EXPECT_FALSE(textsOf(t, Ink::Tertiary).contains("21:00"));
  EXPECT_EQ(t.icons.front().second.size(), QSizeF(24, 24));
  // The badge shrinks (to 60 % at most) and is cut to the 26-point column.
  ASSERT_EQ(t.badges.size(), 1);
  EXPECT_LE(t.badges.front().width(), 26);
  EXPECT_EQ(t.badgeRadius, 6);
}

// The right column's texts as laid out (whatever stands after the cells):
// each text, its font's pixel size and its box in the grid.
struct Shown {
  QString text;
  int pixelSize;
  QRectF box;
};
QList<Shown> rightColumnOf(const HeatTexts& t, const HeatGridLayout& g) {
  QList<Shown> out;
  for (const PlacedText& p : t.texts) {
    if (p.at.x() >= g.rows[0].strip.right()) {
      out.push_back({p.text.text(), t.fonts[p.font].pixelSize(), QRectF(p.at, p.text.size())});
    }
  }
  return out;
}

// Three years' hours ask for more than the look's 106 of the right column;
// laid out in the room they ask for, every sum and peak shows whole and ends
// at the grid's right edge, at the smallest window's card (452) as at a wide
// one. A grid too narrow for them shrinks their font before cutting them.
TEST(HeatTexts, LongSumsShowWhole) {
  model::Dist dist = threeRows();
  dist.total->sum = "17366h 40m";
  dist.rows[0].sum = "2296h 41m";
  dist.rows[1].sum = "5m";
  const QStringList wanted{"17366h 40m", "2296h 41m", "5m", "21:00", "total / peak"};
  const double widest = heatRightTextWidth(dist, Platform::Mac);
  EXPECT_GT(widest, heatLook(Platform::Mac).rightWidth);
  // The total's sum is the widest (semibold), with the space and its peak.
  dist.total->sum = "5m";
  EXPECT_LT(heatRightTextWidth(dist, Platform::Mac), widest);
  dist.total->sum = "17366h 40m";

  for (const double width : {452.0, 1000.0}) {
    SCOPED_TRACE(width);
    const HeatGridLayout g = heatGridLayout(dist, width, Platform::Mac, 14, widest);
    const QList<Shown> shown = rightColumnOf(layoutHeatTexts(dist, g, Platform::Mac), g);
    ASSERT_EQ(shown.size(), 7);  // three sums, three peaks, the header
    for (const Shown& s : shown) {
      EXPECT_TRUE(wanted.contains(s.text)) << s.text.toStdString();
      EXPECT_EQ(s.pixelSize, 12) << s.text.toStdString();
      EXPECT_LE(s.box.right(), width + 0.01) << s.text.toStdString();
      EXPECT_GE(s.box.left(), g.rows[0].strip.right() + kHeatSpacing - 0.01) << s.text.toStdString();
    }
  }

  // Room for the cells' floor only: smaller texts, still whole.
  const HeatGridLayout tight = heatGridLayout(dist, 300, Platform::Mac, 14, widest);
  EXPECT_LT(tight.right.fontSize, 12);
  const QList<Shown> small = rightColumnOf(layoutHeatTexts(dist, tight, Platform::Mac), tight);
  ASSERT_EQ(small.size(), 7);
  for (const Shown& s : small) {
    EXPECT_TRUE(wanted.contains(s.text)) << s.text.toStdString();
    EXPECT_EQ(s.pixelSize, tight.right.fontSize) << s.text.toStdString();
    EXPECT_GE(s.box.left(), tight.rows[0].right.left() - 0.5) << s.text.toStdString();
  }

  // The iPhone look: hours alone ("17366.7h"), wider than its 42.
  const double hours = heatRightTextWidth(dist, Platform::Iphone);
  EXPECT_GT(hours, heatLook(Platform::Iphone).rightWidth);
  const HeatGridLayout phone = heatGridLayout(dist, 390, Platform::Iphone, 0, hours);
  QStringList sums;
  for (const Shown& s : rightColumnOf(layoutHeatTexts(dist, phone, Platform::Iphone), phone)) {
    sums << s.text;
    EXPECT_LE(s.box.right(), 390.01) << s.text.toStdString();
  }
  sums.sort();
  EXPECT_EQ(sums, (QStringList{"0.1h", "17366.7h", "2296.7h"}));
}

}  // namespace
}  // namespace panel::cards
