/*
 * Builds the palette's computed values: the heat colours made once from their components, pens
 * made from stroke styles, and colours parsed from hex text. hexColor reads a signed base-16
 * number and keeps its low 24 bits. Anything it cannot read falls back to fallbackTint.
 */
#include "Panel/theme/palette.h"

#include <QList>
#include <cstdint>

namespace panel {

const std::array<QColor, 6>& palette::heatColors() {
  // The array is built on the first call by a function-local static, which C++ initialises once
  // even when callers arrive concurrently.
  static const std::array<QColor, 6> colors = [] {
    std::array<QColor, 6> out;
    for (std::size_t i = 0; i < out.size(); ++i) {
      const auto& c = heatColorComponents[i];
      out[i] = QColor::fromRgbF(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]));
    }
    return out;
  }();
  return colors;
}

QPen StrokeStyle::pen(const QColor& color) const {
  QPen p(color, width, Qt::CustomDashLine, cap, join);
  p.setMiterLimit(miterLimit);
  // For example, averageDash at width 1.5 has a dash of {5, 6} points, which becomes {3.33, 4} pen
  // widths.
  p.setDashPattern(QList<qreal>{dash[0] / width, dash[1] / width});
  p.setDashOffset(phase / width);
  return p;
}

DynamicColor hexColor(std::optional<QStringView> text) {
  if (!text) return palette::fallbackTint;
  QStringView t = *text;
  while (!t.isEmpty() && t.front() == u'#') t = t.mid(1);
  while (!t.isEmpty() && t.back() == u'#') t.chop(1);
  if (t.isEmpty()) return palette::fallbackTint;

  bool negative = false;
  if (t.front() == u'+' || t.front() == u'-') {
    negative = t.front() == u'-';
    t = t.mid(1);
  }
  if (t.isEmpty()) return palette::fallbackTint;
  // The magnitude, checked against the signed 64-bit range: 2^63 - 1, or
  // 2^63 with a minus sign.
  const std::uint64_t limit = negative ? (std::uint64_t{1} << 63) : (std::uint64_t{1} << 63) - 1;
  std::uint64_t magnitude = 0;
  for (QChar c : t) {
    int digit = -1;
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') digit = u - u'0';
    else if (u >= u'a' && u <= u'f') digit = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F') digit = u - u'A' + 10;
    if (digit < 0) return palette::fallbackTint;
    // The loop stops before magnitude * 16 + digit would pass the limit, so "8000000000000000" is
    // accepted only with a minus sign.
    if (magnitude > (limit - static_cast<std::uint64_t>(digit)) / 16) return palette::fallbackTint;
    magnitude = magnitude * 16 + static_cast<std::uint64_t>(digit);
  }
  // Two's complement of a negative value, in unsigned arithmetic.
  const std::uint64_t v = negative ? ~magnitude + 1 : magnitude;
  const QRgb rgb = 0xFF000000u | static_cast<QRgb>(v & 0xFFFFFFu);
  return {rgb, rgb};
}

}  // namespace panel
