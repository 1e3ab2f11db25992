// Light or dark: Qt 6.4 has no colour-scheme interface, so the appearance is
// read from the application palette, and a watcher reports switches.
#pragma once

#include <QObject>
#include <QPalette>

#include "Panel/theme/palette.h"

namespace panel {

// Dark when the palette's window is darker than its text, light when it is
// lighter, neither when both are equally light.
Appearance appearanceOf(const QPalette& palette);
// The appearance of the application palette now.
Appearance currentAppearance();

// Follows the application palette; `dark` changes when the user switches
// between light and dark mode.
class AppearanceWatcher : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)

 public:
  explicit AppearanceWatcher(QObject* parent = nullptr);
  Appearance appearance() const { return appearance_; }
  bool dark() const { return appearance_ == Appearance::Dark; }

 signals:
  void darkChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Appearance appearance_;
};

}  // namespace panel
