/*
 * Computes heat-cell colours by mixing ramp colours in linear light, and gives shade rows
 * element-wise arithmetic for fades. shadePalette resolves the colours and stops once, and
 * shadeColorLinear then locates a shade between two stops.
 */
#include "Panel/cards/heat_shading.h"

#include <algorithm>
#include <cmath>

namespace panel::cards {

QList<double> shadeStops(int count) {
  QList<double> stops;
  if (count < 1) return stops;
  stops.push_back(0);
  // d is at least 1, so two colours give {0, 0.4} without dividing by 0. Seven colours give d = 5,
  // which means steps of 0.12.
  const int d = count - 2 < 1 ? 1 : count - 2;
  for (int i = 0; i <= count - 2; ++i) stops.push_back(0.4 + i * (0.6 / d));
  return stops;
}

namespace {

// These are the standard sRGB transfer curves, and encode clamps to 0 … 1 before applying its
// curve.
float decode(double c) { return float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4)); }
double encode(float c) {
  const double v = std::clamp(double(c), 0.0, 1.0);
  return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

}  // namespace

LinearRgb toLinear(const QColor& srgb) { return {decode(srgb.redF()), decode(srgb.greenF()), decode(srgb.blueF())}; }

QColor fromLinear(LinearRgb linear) { return QColor::fromRgbF(encode(linear.r), encode(linear.g), encode(linear.b)); }

ShadePalette shadePalette(Appearance appearance) {
  ShadePalette p;
  // Slot 0 holds the appearance's empty fill, and the heat colours follow from slot 1.
  p.colors[0] = toLinear(palette::fillColor.resolve(appearance));
  const auto& heat = palette::heatColors();
  for (std::size_t i = 0; i < heat.size(); ++i) p.colors[i + 1] = toLinear(heat[i]);
  const QList<double> stops = shadeStops(int(p.colors.size()));
  std::copy(stops.begin(), stops.end(), p.stops.begin());
  return p;
}

LinearRgb shadeColorLinear(const ShadePalette& palette, double shade) {
  const int n = int(palette.colors.size());
  double t = shade / 100;
  if (!(t >= 0)) t = 0;  // negative or not a number
  if (t > 1) t = 1;
  int k = 0;
  for (int i = 0; i < n; ++i) {
    // k ends at the last stop that is not above t. The min then moves t = 1 (k = 6) back to the
    // last pair, which gives f = 1.
    if (palette.stops[i] <= t) k = i;
  }
  k = std::min(k, n - 2);
  const double lo = palette.stops[k];
  const double hi = palette.stops[k + 1];
  // For example, shade 46 gives t = 0.46, between 0.4 and 0.52, so k = 1 and f = 0.06 / 0.12 =
  // 0.5. The max guards against equal stops.
  const float f = float((t - lo) / std::max(hi - lo, 0.0001));
  const LinearRgb& a = palette.colors[k];
  const LinearRgb& b = palette.colors[k + 1];
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

QColor shadeColor(const ShadePalette& palette, double shade) { return fromLinear(shadeColorLinear(palette, shade)); }

namespace {

template <class Op>
void combine(QList<double>& a, const QList<double>& b, Op op) {
  // a grows with zeros to b's length, and a missing element of b counts as 0.
  if (a.size() < b.size()) a.resize(b.size(), 0.0);
  for (qsizetype i = 0; i < a.size(); ++i) a[i] = op(a[i], i < b.size() ? b[i] : 0.0);
}

}  // namespace

ShadeVector& ShadeVector::operator+=(const ShadeVector& other) {
  combine(values, other.values, std::plus<>());
  return *this;
}

ShadeVector& ShadeVector::operator-=(const ShadeVector& other) {
  combine(values, other.values, std::minus<>());
  return *this;
}

ShadeVector& ShadeVector::operator*=(double factor) {
  for (double& v : values) v *= factor;
  return *this;
}

double ShadeVector::magnitudeSquared() const {
  double sum = 0;
  for (double v : values) sum += v * v;
  return sum;
}

ShadeVector interpolate(const ShadeVector& from, const ShadeVector& to, double progress) {
  return from + (to - from) * progress;
}

}  // namespace panel::cards
