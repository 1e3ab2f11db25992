// The panel's fixed colours and stroke styles. Nineteen colours follow the
// system appearance (a light and a dark value each); the six heat colours and
// the two dashes are the same in both. Colours the view model sends as hex
// texts are read by hexColor, which gives fallbackTint for anything it cannot
// read. Everything here is a compile-time constant, so any thread may read it.
#pragma once

#include <QColor>
#include <QPen>
#include <QRgb>
#include <QStringView>
#include <array>
#include <optional>

namespace panel {

// The appearance colours are resolved against: the platform's answer to
// "dark or light?", or neither (a palette that is neither counts as light).
enum class Appearance { Light, Dark, Neither };

// A colour with a light and a dark value; a fixed colour has the same value
// twice.
struct DynamicColor {
  QRgb light = 0;
  QRgb dark = 0;
  // The dark value for the dark appearance, the light value otherwise.
  constexpr QRgb rgb(Appearance appearance) const { return appearance == Appearance::Dark ? dark : light; }
  QColor resolve(Appearance appearance) const { return QColor::fromRgb(rgb(appearance)); }
  friend constexpr bool operator==(const DynamicColor&, const DynamicColor&) = default;
};

constexpr DynamicColor dynamicColor(QRgb light, QRgb dark) { return {light | 0xFF000000u, dark | 0xFF000000u}; }

namespace palette {
inline constexpr DynamicColor panelBackground = dynamicColor(0xF2F2F7, 0x000000);
inline constexpr DynamicColor cardBackground = dynamicColor(0xFFFFFF, 0x1C1C1E);
inline constexpr DynamicColor separatorColor = dynamicColor(0xD1D1D6, 0x38383A);
inline constexpr DynamicColor fillColor = dynamicColor(0xE5E5EA, 0x2C2C2E);
inline constexpr DynamicColor primaryText = dynamicColor(0x000000, 0xFFFFFF);
inline constexpr DynamicColor secondaryText = dynamicColor(0x6C6C70, 0xAEAEB2);
inline constexpr DynamicColor tertiaryText = dynamicColor(0x8E8E93, 0x8D8D93);
inline constexpr DynamicColor accentBlue = dynamicColor(0x007AFF, 0x0A84FF);
inline constexpr DynamicColor orangeColor = dynamicColor(0xFF9500, 0xFF9F0A);
inline constexpr DynamicColor averageLine = dynamicColor(0x8E8E93, 0xC7C7CC);
inline constexpr DynamicColor greenColor = dynamicColor(0x34C759, 0x30D158);
inline constexpr DynamicColor fallbackTint = dynamicColor(0xAEAEB2, 0x545458);
inline constexpr DynamicColor controlTrack = dynamicColor(0xE3E3E8, 0x1C1C1E);
inline constexpr DynamicColor controlThumb = dynamicColor(0xFFFFFF, 0x636366);
inline constexpr DynamicColor bannerBackground = dynamicColor(0xFFF4E0, 0x3A2C12);
inline constexpr DynamicColor bannerText = dynamicColor(0x7A4B00, 0xF3CF8A);
inline constexpr DynamicColor purpleColor = dynamicColor(0xAF52DE, 0xBF5AF2);
inline constexpr DynamicColor grayColor = dynamicColor(0x8E8E93, 0x8E8E93);
// The app mark tile of the setup screen, also behind a setup step's plain
// button.
inline constexpr DynamicColor appMarkFill = dynamicColor(0xE5E5EA, 0x3A3A3C);

// The heat map's shades, low to high: red rises from 0.04 to 1, green from
// 0.52 to 0.62, blue falls from 1 to 0.04, in five equal steps.
inline constexpr std::array<std::array<double, 3>, 6> heatColorComponents{{{0.04, 0.52, 1.0},
                                                                           {0.232, 0.54, 0.808},
                                                                           {0.424, 0.56, 0.616},
                                                                           {0.616, 0.58, 0.424},
                                                                           {0.808, 0.6, 0.232},
                                                                           {1.0, 0.62, 0.04}}};
// The same as colours (floating-point components, opacity 1).
const std::array<QColor, 6>& heatColors();
}  // namespace palette

// A line style: width, cap, join, miter limit, dash pattern and phase, in
// points.
struct StrokeStyle {
  double width;
  Qt::PenCapStyle cap;
  Qt::PenJoinStyle join;
  double miterLimit;
  std::array<double, 2> dash;
  double phase;
  // A pen drawing this style in `color`. Qt measures dashes in pen widths, so
  // the pattern is divided by the width to keep it in points.
  QPen pen(const QColor& color) const;
};

namespace palette {
// Dashed grid and axis lines of the charts.
inline constexpr StrokeStyle gridDash{1, Qt::FlatCap, Qt::MiterJoin, 10, {2, 3}, 0};
// Average lines of the charts, drawn in averageLine.
inline constexpr StrokeStyle averageDash{1.5, Qt::RoundCap, Qt::MiterJoin, 10, {5, 6}, 0};
}  // namespace palette

// The colour of a hex text ("#0A84FF"). Any number of "#" at either end is
// dropped; the rest is read as a signed 64-bit number in base 16 (an optional
// sign, then hex digits only) whose lowest 24 bits are red, green and blue, so
// "FFF" is red 0, green 15, blue 255 and eight digits lose their first two.
// None, an empty text or anything unreadable gives fallbackTint.
DynamicColor hexColor(std::optional<QStringView> text);
inline DynamicColor hexColor(const std::optional<QString>& text) {
  return text ? hexColor(std::optional<QStringView>(*text)) : hexColor(std::optional<QStringView>());
}

}  // namespace panel
