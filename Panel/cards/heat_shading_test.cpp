/*
 * Checks the ramp's stops, shade colours at and between stops, the light and dark empty fills, and
 * ShadeVector's padded arithmetic and interpolation.
 */
#include "Panel/cards/heat_shading.h"

#include <gtest/gtest.h>

#include <cmath>

namespace panel::cards {
namespace {

TEST(ShadeStops, EmptyFadesOverTheLowestFortyPercent) {
  const QList<double> seven = shadeStops(7);
  const double expected[] = {0, 0.4, 0.52, 0.64, 0.76, 0.88, 1.0};
  ASSERT_EQ(seven.size(), 7);
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(seven[i], expected[i], 1e-12) << i;
  EXPECT_EQ(shadeStops(2), (QList<double>{0, 0.4}));  // d = 1 when fewer than 3
  EXPECT_EQ(shadeStops(3), (QList<double>{0, 0.4, 1.0}));
  EXPECT_TRUE(shadeStops(0).isEmpty());
}

void expectNear(LinearRgb a, LinearRgb b) {
  EXPECT_NEAR(a.r, b.r, 1e-5);
  EXPECT_NEAR(a.g, b.g, 1e-5);
  EXPECT_NEAR(a.b, b.b, 1e-5);
}

LinearRgb mid(LinearRgb a, LinearRgb b) { return {(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2}; }

TEST(ShadeColor, StopsAndLinearMixes) {
  const ShadePalette p = shadePalette(Appearance::Light);
  const LinearRgb empty = toLinear(palette::fillColor.resolve(Appearance::Light));
  const LinearRgb first = toLinear(palette::heatColors()[0]);
  const LinearRgb second = toLinear(palette::heatColors()[1]);
  const LinearRgb last = toLinear(palette::heatColors()[5]);
  // Negative and NaN shades clamp to t = 0, which is the empty fill, and 250 clamps to 1, which is
  // the last heat colour.
  for (double s : {0.0, -5.0, std::nan("")}) expectNear(shadeColorLinear(p, s), empty);
  expectNear(shadeColorLinear(p, 40), first);
  expectNear(shadeColorLinear(p, 100), last);
  expectNear(shadeColorLinear(p, 250), last);
  // Half-way in linear light, not in gamma-encoded sRGB.
  expectNear(shadeColorLinear(p, 20), mid(empty, first));
  expectNear(shadeColorLinear(p, 46), mid(first, second));
  const QColor c20 = shadeColor(p, 20);
  const QColor fill = palette::fillColor.resolve(Appearance::Light);
  const QColor heat = palette::heatColors()[0];
  // Mixing in linear light yields a lighter mid-tone than averaging sRGB values, so the green is
  // above the sRGB average.
  EXPECT_GT(c20.greenF(), (fill.greenF() + heat.greenF()) / 2 + 0.01);  // a gamma mix would be darker
  EXPECT_EQ(shadeColor(p, 100).alpha(), 255);
}

TEST(ShadeColor, DarkEmptyCellsTakeTheDarkFill) {
  const ShadePalette dark = shadePalette(Appearance::Dark);
  // The ramp round-trips through linear light, yet it must return the exact fill colour at shade 0
  // in each appearance.
  EXPECT_EQ(shadeColor(dark, 0).rgb(), palette::fillColor.resolve(Appearance::Dark).rgb());
  EXPECT_EQ(shadeColor(shadePalette(Appearance::Light), 0).rgb(), palette::fillColor.resolve(Appearance::Light).rgb());
}

TEST(ShadeVector, ElementWiseWithShorterVectorsPadded) {
  ShadeVector twelve{QList<double>(12, 1.0)};
  ShadeVector twentyFour{QList<double>(24, 2.0)};
  const ShadeVector sum = twelve + twentyFour;
  ASSERT_EQ(sum.values.size(), 24);
  EXPECT_DOUBLE_EQ(sum.values[0], 3);
  // Index 23 exists only in the longer vector, so the sum there is 2 + 0 = 2.
  EXPECT_DOUBLE_EQ(sum.values[23], 2);  // the longer vector's own
  EXPECT_EQ((twentyFour - twelve).values[0], 1);
  EXPECT_EQ((twelve * 3).values[11], 3);
  // Twelve ones, squared and summed, give 12.
  EXPECT_DOUBLE_EQ(twelve.magnitudeSquared(), 12);
  EXPECT_DOUBLE_EQ(ShadeVector{}.magnitudeSquared(), 0);
  EXPECT_EQ(ShadeVector{} + ShadeVector{}, ShadeVector{});
  EXPECT_NE(twelve, twentyFour);
  // Half-way from 12 shades to 24: the extra cells grow from 0.
  const ShadeVector half = interpolate(twelve, twentyFour, 0.5);
  EXPECT_DOUBLE_EQ(half.values[0], 1.5);
  // Index 20 lies beyond the twelve-element vector, so the value is 0 + (2 − 0) × 0.5 = 1.
  EXPECT_DOUBLE_EQ(half.values[20], 1);
}

}  // namespace
}  // namespace panel::cards
