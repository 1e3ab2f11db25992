/*
 * Tests the theme's colour rules with GoogleTest: how hexColor turns text into a DynamicColor or
 * falls back to palette::fallbackTint, and what the named dynamic colours resolve to for each
 * Appearance. It also checks how stroke styles build QPens, and how appearanceOf and
 * AppearanceWatcher read the application palette. The watcher test changes the global
 * QGuiApplication palette and puts the saved one back at its end, so later tests start from the
 * original palette.
 */
#include "Panel/theme/palette.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSignalSpy>

#include "Panel/testing/qt_support.h"
#include "Panel/theme/appearance.h"

namespace panel {
namespace {

TEST(HexColor, ReadsTheLowest24BitsOrFallsBack) {
  // Zero can mark the fallback because qRgb always sets the alpha byte to 255, so no expected
  // colour in the table equals 0; even black, qRgb(0, 0, 0), is 0xFF000000.
  const QRgb fallback = 0;  // stands for "fallbackTint" in the table
  struct Row {
    std::optional<QString> text;
    QRgb rgb;
  };
  // The rows fix the parsing rules: hashes are dropped only at the ends, case does not matter, one
  // sign is allowed, and the text must fit a signed 64-bit number whose lowest 24 bits give the
  // colour. "FFF" is 0x000FFF, so red 0, green 15, blue 255; "-1" is all ones, so white;
  // "8000000000000000" overflows and falls back, while "-8000000000000000" has low bits all zero,
  // so black.
  const std::vector<Row> rows{
      {"0A84FF", qRgb(10, 132, 255)},
      {"0a84ff", qRgb(10, 132, 255)},
      {"#0A84FF", qRgb(10, 132, 255)},
      {"###0A84FF##", qRgb(10, 132, 255)},
      {std::nullopt, fallback},
      {"", fallback},
      {"###", fallback},
      {"0A 84FF", fallback},
      {"0x0A84FF", fallback},
      {"0A#84FF", fallback},
      {"+", fallback},
      {"-", fallback},
      {"FFF", qRgb(0, 15, 255)},
      {"12FF0000", qRgb(255, 0, 0)},
      {"+FF", qRgb(0, 0, 255)},
      {"-1", qRgb(255, 255, 255)},
      {"7FFFFFFFFFFFFFFF", qRgb(255, 255, 255)},
      {"8000000000000000", fallback},
      {"-8000000000000000", qRgb(0, 0, 0)},
      {"-8000000000000001", fallback},
      {"0000000000000000000000FF", qRgb(0, 0, 255)},
      {"é", fallback},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text.value_or("(none)").toStdString());
    const DynamicColor color = hexColor(row.text);
    // A parsed colour carries the same RGB for light and dark; a failed parse must equal the whole
    // fallbackTint.
    if (row.rgb == fallback) {
      EXPECT_EQ(color, palette::fallbackTint);
    } else {
      EXPECT_EQ(color.light, row.rgb);
      EXPECT_EQ(color.dark, row.rgb);
    }
  }
}

TEST(Palette, DynamicColoursFollowTheAppearance) {
  EXPECT_EQ(palette::panelBackground.resolve(Appearance::Dark), QColor(Qt::black));
  EXPECT_EQ(palette::primaryText.resolve(Appearance::Dark), QColor(Qt::white));
  EXPECT_EQ(palette::panelBackground.resolve(Appearance::Light), QColor(0xF2, 0xF2, 0xF7));
  EXPECT_EQ(palette::primaryText.resolve(Appearance::Light), QColor(Qt::black));
  EXPECT_EQ(palette::grayColor.resolve(Appearance::Light), palette::grayColor.resolve(Appearance::Dark));
  // An appearance that is neither takes every light value.
  EXPECT_EQ(palette::accentBlue.resolve(Appearance::Neither), QColor(0x00, 0x7A, 0xFF));
  EXPECT_EQ(palette::fallbackTint.resolve(Appearance::Dark), QColor(0x54, 0x54, 0x58));

  const auto& heat = palette::heatColors();
  EXPECT_NEAR(heat[0].redF(), 0.04, 1e-4);  // QColor keeps 16 bits a component
  EXPECT_NEAR(heat[3].greenF(), 0.58, 1e-4);  // QColor keeps 16 bits a component
  EXPECT_NEAR(heat[5].blueF(), 0.04, 1e-4);  // QColor keeps 16 bits a component
  EXPECT_EQ(heat[2].alphaF(), 1.0);
}

TEST(Palette, StrokeStylesKeepTheirDashesInPoints) {
  const QPen average = palette::averageDash.pen(Qt::gray);
  EXPECT_EQ(average.widthF(), 1.5);
  EXPECT_EQ(average.capStyle(), Qt::RoundCap);
  EXPECT_EQ(average.joinStyle(), Qt::MiterJoin);
  EXPECT_EQ(average.miterLimit(), 10);
  // QPen stores dashes in units of its width, so each entry times 1.5 gives the 5-point dash and
  // the 6-point gap.
  const QList<qreal> pattern = average.dashPattern();
  ASSERT_EQ(pattern.size(), 2);
  EXPECT_DOUBLE_EQ(pattern[0] * average.widthF(), 5);
  EXPECT_DOUBLE_EQ(pattern[1] * average.widthF(), 6);
  const QPen grid = palette::gridDash.pen(Qt::gray);
  EXPECT_EQ(grid.capStyle(), Qt::FlatCap);
  EXPECT_EQ(grid.dashPattern(), (QList<qreal>{2, 3}));
}

QPalette paletteOf(QColor window, QColor text) {
  QPalette p;
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  return p;
}

TEST(Appearance, ReadFromThePaletteAndFollowed) {
  EXPECT_EQ(appearanceOf(paletteOf(Qt::black, Qt::white)), Appearance::Dark);
  EXPECT_EQ(appearanceOf(paletteOf(QColor(0xEE, 0xEE, 0xEE), Qt::black)), Appearance::Light);
  // Equal window and text colours are classed as Neither.
  EXPECT_EQ(appearanceOf(paletteOf(Qt::gray, Qt::gray)), Appearance::Neither);

  // The watcher is built under a light palette, so the one switch to dark below is a change it
  // must report.
  const QPalette before = QGuiApplication::palette();
  QGuiApplication::setPalette(paletteOf(Qt::white, Qt::black));
  AppearanceWatcher watcher;
  QSignalSpy switched(&watcher, &AppearanceWatcher::darkChanged);
  QGuiApplication::setPalette(paletteOf(QColor(0x1C, 0x1C, 0x1E), Qt::white));
  // Runs pending events so the palette change reaches the watcher before the checks.
  panel::testing::drainEvents();
  EXPECT_TRUE(watcher.dark());
  EXPECT_EQ(switched.count(), 1);
  QGuiApplication::setPalette(paletteOf(QColor(0x1E, 0x1E, 0x1E), Qt::white));  // still dark
  panel::testing::drainEvents();
  // A second dark palette must not emit again, because darkChanged fires only when the dark flag
  // flips.
  EXPECT_EQ(switched.count(), 1);
  QGuiApplication::setPalette(before);
  panel::testing::drainEvents();
}

}  // namespace
}  // namespace panel
