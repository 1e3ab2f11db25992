// The heat map's colours. A cell's shade (0 to 100) picks a colour on a
// seven-stop ramp: the empty-cell fill over the lowest 40 %, then the six heat
// colours spread evenly over the rest, mixed in linear light so the blend
// between two stops does not sag into grey. And the row of shades as a
// vector, so an animated change moves every cell from its old shade to its
// new one.
#pragma once

#include <QColor>
#include <QList>
#include <array>

#include "Panel/theme/palette.h"

namespace panel::cards {

// The stops of a palette of `count` colours: 0, then 0.4 to 1 in equal steps
// (0, 0.4, 0.52, 0.64, 0.76, 0.88, 1 for seven).
QList<double> shadeStops(int count);

// A colour's components in linear light.
struct LinearRgb {
  float r = 0;
  float g = 0;
  float b = 0;
  friend bool operator==(const LinearRgb&, const LinearRgb&) = default;
};
LinearRgb toLinear(const QColor& srgb);
// The sRGB colour of linear components (opacity 1).
QColor fromLinear(LinearRgb linear);

// The seven colours of the ramp in one appearance, resolved once per drawing
// (the empty fill follows light and dark), with their stops.
struct ShadePalette {
  std::array<LinearRgb, 7> colors;
  std::array<double, 7> stops;
};
ShadePalette shadePalette(Appearance appearance);

// The colour of a shade: shade / 100 limited to 0 … 1 (not a number counts as
// 0) placed between the two stops around it and mixed in linear light.
// Opacity 1.
LinearRgb shadeColorLinear(const ShadePalette& palette, double shade);
QColor shadeColor(const ShadePalette& palette, double shade);

// A row of shades with element-by-element arithmetic; vectors of different
// lengths line up at their first element, a missing element counting as 0.
struct ShadeVector {
  QList<double> values;

  ShadeVector& operator+=(const ShadeVector& other);
  ShadeVector& operator-=(const ShadeVector& other);
  ShadeVector& operator*=(double factor);
  friend ShadeVector operator+(ShadeVector a, const ShadeVector& b) { return a += b; }
  friend ShadeVector operator-(ShadeVector a, const ShadeVector& b) { return a -= b; }
  friend ShadeVector operator*(ShadeVector a, double factor) { return a *= factor; }
  // The sum of the squares (0 for the empty vector).
  double magnitudeSquared() const;
  friend bool operator==(const ShadeVector&, const ShadeVector&) = default;
};
// The vector `progress` of the way from `from` to `to`.
ShadeVector interpolate(const ShadeVector& from, const ShadeVector& to, double progress);

}  // namespace panel::cards
