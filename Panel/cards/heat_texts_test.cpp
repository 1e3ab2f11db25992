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
  const HeatGridLayout g = heatGridLayout(dist, 700, Platform::Mac, 14);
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
  const HeatGridLayout g = heatGridLayout(dist, 390, Platform::Iphone, 0);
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

}  // namespace
}  // namespace panel::cards
