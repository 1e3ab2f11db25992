/*
 * Serves OptionsButton.qml as a singleton with fixed metrics and with colours resolved from the
 * panel palette for the current appearance. The watcher's darkChanged is forwarded as
 * appearanceChanged, so every colour binding re-reads. menuWidth measures a Menu's rows through
 * its QML properties.
 */
#include "Dwellbook/menu/options_button_look.h"

#include <QQuickItem>
#include <algorithm>

#include "Panel/theme/palette.h"
#include "Panel/theme/symbols.h"

namespace dwellbook::menu {

namespace {
// The quaternary label colour: the label's colour at a tenth of its
// strength.
constexpr qreal kQuaternaryAlpha = 0.10;
}  // namespace

OptionsButtonLook::OptionsButtonLook(QObject* parent) : QObject(parent) {
  connect(&appearance_, &panel::AppearanceWatcher::darkChanged, this, &OptionsButtonLook::appearanceChanged);
}

QString OptionsButtonLook::glyph() const { return panel::symbolGlyph(u"ellipsis").value_or(QString()); }

QFont OptionsButtonLook::font() const {
  QFont font = panel::symbolFont(13);
  font.setWeight(QFont::DemiBold);
  return font;
}

QColor OptionsButtonLook::background() const {
  QColor color = panel::palette::primaryText.resolve(appearance_.appearance());
  // Half of 0.10 gives an alpha of 0.05.
  color.setAlphaF(kQuaternaryAlpha * 0.5);
  return color;
}

QColor OptionsButtonLook::glyphColor() const { return panel::palette::primaryText.resolve(appearance_.appearance()); }

// Example: a widest row of 180 with paddings 8 and 8 gives 196. A style width of 200 wins and
// gives 200. With a room of 150 the result is 150.
qreal OptionsButtonLook::menuWidth(QObject* menu, qreal room) const {
  if (menu == nullptr) return 0;
  qreal widest = 0;
  const int count = menu->property("count").toInt();
  for (int i = 0; i < count; ++i) {
    QQuickItem* row = nullptr;
    // Rows that come back null are skipped.
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, i));
    if (row != nullptr) widest = std::max(widest, row->implicitWidth());
  }
  const qreal padded = widest + menu->property("leftPadding").toReal() + menu->property("rightPadding").toReal();
  const qreal own = menu->property("implicitWidth").toReal();
  return std::min(std::max(padded, own), room);
}

}  // namespace dwellbook::menu
