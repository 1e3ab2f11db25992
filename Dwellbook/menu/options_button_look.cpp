#include "Dwellbook/menu/options_button_look.h"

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
  color.setAlphaF(kQuaternaryAlpha * 0.5);
  return color;
}

QColor OptionsButtonLook::glyphColor() const { return panel::palette::primaryText.resolve(appearance_.appearance()); }

}  // namespace dwellbook::menu
