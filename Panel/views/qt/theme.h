// Theme: the palette, the symbols and the text font as QML reads them. Each
// palette colour is resolved for the appearance in force and re-read when
// the user switches between light and dark.
#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "Panel/theme/appearance.h"

class QQmlEngine;
class QJSEngine;

namespace panel::views {

class Theme : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

#define DWB_COLOR(name) Q_PROPERTY(QColor name READ name NOTIFY appearanceChanged)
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
  DWB_COLOR(stepButtonFill)
#undef DWB_COLOR
  // The family every text of the panel is set in: pinned, so pictures and
  // measured widths are the same on every machine.
  Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)

 public:
  explicit Theme(QObject* parent = nullptr);
  static Theme* create(QQmlEngine*, QJSEngine*) { return new Theme; }

  QColor panelBackground() const;
  QColor cardBackground() const;
  QColor separatorColor() const;
  QColor fillColor() const;
  QColor primaryText() const;
  QColor secondaryText() const;
  QColor tertiaryText() const;
  QColor accentBlue() const;
  QColor orangeColor() const;
  QColor greenColor() const;
  QColor fallbackTint() const;
  QColor controlTrack() const;
  QColor controlThumb() const;
  QColor bannerBackground() const;
  QColor bannerText() const;
  QColor purpleColor() const;
  QColor grayColor() const;
  QColor appMarkFill() const;
  QColor stepButtonFill() const;
  static QString fontFamily();

  // A hex colour text of the view model (null or unreadable: fallbackTint).
  Q_INVOKABLE QColor hex(const QVariant& text) const;
  // A palette colour by its name ("accentBlue"); unknown names: fallbackTint.
  Q_INVOKABLE QColor named(const QString& name) const;
  // The glyph of a symbol name and the font that draws it.
  Q_INVOKABLE QString glyph(const QString& symbol) const;
  Q_INVOKABLE QFont symbolFont(double pixelSize, bool bold = false) const;

 signals:
  void appearanceChanged();

 private:
  AppearanceWatcher watcher_;
};

}  // namespace panel::views
