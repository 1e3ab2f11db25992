// What every painted item of the cards shares: the environment they read
// their look and icon host from, the appearance their colours resolve in, the
// pinned text face, and the eased progress that carries their animations.
#pragma once

#include <QFont>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

#include "Panel/core/protocols.h"
#include "Panel/theme/appearance.h"
#include "Panel/theme/environment.h"
#include "Panel/theme/palette.h"

namespace panel::cards {

// The panel's text face at a size in points: the application's font family,
// which the screens pin when they prepare their engine, so painted texts and
// QML texts match and pictures are the same on every machine.
QFont cardFont(double pixelSize, QFont::Weight weight = QFont::Normal);

// A progress from 0 to 1: eased out over a duration, or at once for a
// duration of 0 (the still switch). Calls `step` on every change.
class Progress : public QObject {
  Q_OBJECT

 public:
  explicit Progress(std::function<void()> step, QObject* parent = nullptr);
  // Starts again from 0.
  void run(int ms);
  // Jumps to 1.
  void finish();
  double value() const { return value_; }
  bool running() const { return animation_.state() == QAbstractAnimation::Running; }

 private:
  std::function<void()> step_;
  QVariantAnimation animation_;
  double value_ = 1;
};

class CardItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ANONYMOUS
  // The scope the item reads its look and its icon host from (none: the
  // Mac look, no icon images).
  Q_PROPERTY(panel::PanelEnvironment* environment READ environment WRITE setEnvironment NOTIFY environmentChanged)

 public:
  explicit CardItem(QQuickItem* parent = nullptr);

  PanelEnvironment* environment() const { return environment_; }
  void setEnvironment(PanelEnvironment* environment);
  Platform platform() const;
  std::shared_ptr<PanelHost> host() const;
  Appearance appearance() const { return appearance_.appearance(); }
  QColor color(const DynamicColor& c) const { return c.resolve(appearance()); }

 signals:
  void environmentChanged();

 protected:
  // The look or the appearance changed: sizes may differ, colours do.
  virtual void lookChanged() { update(); }
  // The icon host changed.
  virtual void hostChanged() {}

 private:
  QPointer<PanelEnvironment> environment_;
  QMetaObject::Connection platformConnection_;
  QMetaObject::Connection hostConnection_;
  AppearanceWatcher appearance_;
};

}  // namespace panel::cards
