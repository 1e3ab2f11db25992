/*
 * Light or dark is read from how the lightness of the application palette's window and text
 * colours compare. The watcher filters the application's events to read it again on each palette
 * change.
 */
#include "Panel/theme/appearance.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

namespace panel {

Appearance appearanceOf(const QPalette& palette) {
  const int window = palette.color(QPalette::Window).lightness();
  const int text = palette.color(QPalette::WindowText).lightness();
  if (window < text) return Appearance::Dark;
  if (window > text) return Appearance::Light;
  return Appearance::Neither;
}

Appearance currentAppearance() { return appearanceOf(QGuiApplication::palette()); }

AppearanceWatcher::AppearanceWatcher(QObject* parent) : QObject(parent), appearance_(currentAppearance()) {
  QCoreApplication::instance()->installEventFilter(this);
}

bool AppearanceWatcher::eventFilter(QObject* watched, QEvent* event) {
  if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) {
    const Appearance now = currentAppearance();
    if (now != appearance_) {
      const bool wasDark = dark();
      appearance_ = now;
      // The signal comes only when dark() flips. Going from Light to Neither updates appearance_
      // but leaves dark() false, so nothing is emitted.
      if (dark() != wasDark) emit darkChanged();
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace panel
