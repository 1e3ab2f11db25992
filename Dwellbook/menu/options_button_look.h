// How the panel's options button looks, for OptionsButton.qml: the
// "ellipsis" symbol in a 13-pixel semibold symbol font, centred in a 30 × 26
// frame over a rounded rectangle (radius 8) of the quaternary label colour
// at half opacity, and its tooltip "Options". Colours follow light and dark.
// The menu it opens is as wide as its widest row, within the window; it and
// the tooltip are drawn in the panel's colours (the card's ground, the
// primary text, the tertiary text for the lines to read, the fill colour
// under the row at the pointer, separator lines), light or dark with the
// panel, where the controls' own stay light.
#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "Panel/theme/appearance.h"
#include "Panel/theme/palette.h"

class QQmlEngine;
class QJSEngine;

namespace dwellbook::menu {

class OptionsButtonLook final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString glyph READ glyph CONSTANT)
  Q_PROPERTY(QFont font READ font CONSTANT)
  Q_PROPERTY(qreal width READ width CONSTANT)
  Q_PROPERTY(qreal height READ height CONSTANT)
  Q_PROPERTY(qreal radius READ radius CONSTANT)
  Q_PROPERTY(QString tooltip READ tooltip CONSTANT)
  Q_PROPERTY(QColor background READ background NOTIFY appearanceChanged)
  Q_PROPERTY(QColor glyphColor READ glyphColor NOTIFY appearanceChanged)
  Q_PROPERTY(QColor menuBackground READ menuBackground NOTIFY appearanceChanged)
  Q_PROPERTY(QColor menuText READ menuText NOTIFY appearanceChanged)
  Q_PROPERTY(QColor menuDimText READ menuDimText NOTIFY appearanceChanged)
  Q_PROPERTY(QColor menuHighlight READ menuHighlight NOTIFY appearanceChanged)
  Q_PROPERTY(QColor menuLine READ menuLine NOTIFY appearanceChanged)

 public:
  explicit OptionsButtonLook(QObject* parent = nullptr);
  static OptionsButtonLook* create(QQmlEngine*, QJSEngine*) { return new OptionsButtonLook; }

  QString glyph() const;
  QFont font() const;
  qreal width() const { return 30; }
  qreal height() const { return 26; }
  qreal radius() const { return 8; }
  QString tooltip() const { return QStringLiteral("Options"); }
  QColor background() const;
  QColor glyphColor() const;
  QColor menuBackground() const { return resolved(panel::palette::cardBackground); }
  QColor menuText() const { return resolved(panel::palette::primaryText); }
  QColor menuDimText() const { return resolved(panel::palette::tertiaryText); }
  QColor menuHighlight() const { return resolved(panel::palette::fillColor); }
  QColor menuLine() const { return resolved(panel::palette::separatorColor); }
  // The width of the options menu `menu` (a Menu of the controls) that shows
  // its widest row whole, at least the style's own width and at most
  // `room` (the window's width): the style's fixed width cut the longer
  // rows ("Browser Access (…", the status line) short.
  Q_INVOKABLE qreal menuWidth(QObject* menu, qreal room) const;

 signals:
  void appearanceChanged();

 private:
  QColor resolved(const panel::DynamicColor& color) const { return color.resolve(appearance_.appearance()); }

  panel::AppearanceWatcher appearance_;
};

}  // namespace dwellbook::menu
