/*
 * Backs the QML Theme singleton. Each colour getter resolves a palette entry against the
 * appearance the watcher reports at the moment of the call. The watcher's darkChanged signal is
 * relayed as appearanceChanged, so bindings re-read every colour. Lookups by name go through a
 * table of palette entries, and hex texts go through the palette's hex parser.
 */
#include "Panel/views/qt/theme.h"

#include <QFontDatabase>

#include "Panel/theme/palette.h"
#include "Panel/theme/symbols.h"

namespace panel::views {

namespace {
// Pairs a name that QML may pass to named() with its colour; the table also holds white, which has
// no property of its own.
struct Named {
  const char* name;
  DynamicColor color;
};
// The setup step's plain button shares the app mark's fill.
constexpr Named kNamed[]{
    {"panelBackground", palette::panelBackground}, {"cardBackground", palette::cardBackground},
    {"separatorColor", palette::separatorColor},   {"fillColor", palette::fillColor},
    {"primaryText", palette::primaryText},         {"secondaryText", palette::secondaryText},
    {"tertiaryText", palette::tertiaryText},       {"accentBlue", palette::accentBlue},
    {"orangeColor", palette::orangeColor},         {"greenColor", palette::greenColor},
    {"fallbackTint", palette::fallbackTint},       {"controlTrack", palette::controlTrack},
    {"controlThumb", palette::controlThumb},       {"bannerBackground", palette::bannerBackground},
    {"bannerText", palette::bannerText},           {"purpleColor", palette::purpleColor},
    {"grayColor", palette::grayColor},             {"appMarkFill", palette::appMarkFill},
    {"stepButtonFill", palette::appMarkFill},      {"averageLine", palette::averageLine},
    {"white", dynamicColor(0xFFFFFF, 0xFFFFFF)},
};
}  // namespace

// appearanceChanged is the NOTIFY signal of every colour property, so this one connection
// refreshes all of them when light and dark switch.
Theme::Theme(QObject* parent) : QObject(parent) {
  connect(&watcher_, &AppearanceWatcher::darkChanged, this, &Theme::appearanceChanged);
}

// Nothing is cached: each getter resolves afresh, so a value read right after a switch already
// reflects the new appearance.
#define DWB_COLOR(name) \
  QColor Theme::name() const { return palette::name.resolve(watcher_.appearance()); }
DWB_COLOR(panelBackground)
DWB_COLOR(cardBackground)
DWB_COLOR(separatorColor)
DWB_COLOR(fillColor)
DWB_COLOR(primaryText)
DWB_COLOR(secondaryText)
DWB_COLOR(tertiaryText)
DWB_COLOR(accentBlue)
DWB_COLOR(orangeColor)
DWB_COLOR(greenColor)
DWB_COLOR(fallbackTint)
DWB_COLOR(controlTrack)
DWB_COLOR(controlThumb)
DWB_COLOR(bannerBackground)
DWB_COLOR(bannerText)
DWB_COLOR(purpleColor)
DWB_COLOR(grayColor)
DWB_COLOR(appMarkFill)
#undef DWB_COLOR
QColor Theme::stepButtonFill() const { return palette::appMarkFill.resolve(watcher_.appearance()); }

QString Theme::fontFamily() { return QStringLiteral("DejaVu Sans"); }

// Only a variant typed as a string is read as text; a number, a null or any other type is passed
// on as no text at all.
QColor Theme::hex(const QVariant& text) const {
  const std::optional<QString> hexText =
      text.typeId() == QMetaType::QString ? std::optional(text.toString()) : std::nullopt;
  return panel::hexColor(hexText).resolve(watcher_.appearance());
}

// A linear, case-sensitive scan: "AccentBlue" misses and gets fallbackTint.
QColor Theme::named(const QString& name) const {
  for (const Named& n : kNamed)
    if (name == QLatin1String(n.name)) return n.color.resolve(watcher_.appearance());
  return palette::fallbackTint.resolve(watcher_.appearance());
}

QString Theme::glyph(const QString& symbol) const { return symbolGlyph(symbol).value_or(QString()); }

QFont Theme::symbolFont(double pixelSize, bool bold) const {
  QFont font = panel::symbolFont(pixelSize);
  font.setBold(bold);
  return font;
}

}  // namespace panel::views
