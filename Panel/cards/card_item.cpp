/*
 * Implements the shared base of the painted card items: the text face, the eased Progress that
 * calls its step on each change, and CardItem's link to its environment, whose signals reach the
 * virtual hooks.
 */
#include "Panel/cards/card_item.h"

#include <QEasingCurve>
#include <QGuiApplication>

namespace panel::cards {

QFont cardFont(double pixelSize, QFont::Weight weight) {
  QFont font(QGuiApplication::font().family());
  // Whole pixels, at least 1: a size of 0.3 still gives a 1-pixel font.
  font.setPixelSize(std::max(1, qRound(pixelSize)));
  font.setWeight(weight);
  return font;
}

Progress::Progress(std::function<void()> step, QObject* parent) : QObject(parent), step_(std::move(step)) {
  animation_.setStartValue(0.0);
  animation_.setEndValue(1.0);
  animation_.setEasingCurve(QEasingCurve::OutCubic);
  connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    value_ = v.toDouble();
    step_();
  });
}

void Progress::run(int ms) {
  // Stopping first makes a new run restart from 0 even when the old one is still running.
  animation_.stop();
  if (ms <= 0) {
    finish();
    return;
  }
  value_ = 0;
  animation_.setDuration(ms);
  animation_.start();
  step_();
}

void Progress::finish() {
  animation_.stop();
  value_ = 1;
  step_();
}

CardItem::CardItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(&appearance_, &AppearanceWatcher::darkChanged, this, [this] { lookChanged(); });
}

void CardItem::setEnvironment(PanelEnvironment* environment) {
  if (environment == environment_) return;
  // The old connections are cut first so a former environment no longer reaches this item; both
  // hooks run after each change of environment.
  disconnect(platformConnection_);
  disconnect(hostConnection_);
  environment_ = environment;
  if (environment) {
    platformConnection_ = connect(environment, &PanelEnvironment::platformChanged, this, [this] { lookChanged(); });
    hostConnection_ = connect(environment, &PanelEnvironment::hostChanged, this, [this] { hostChanged(); });
  }
  emit environmentChanged();
  lookChanged();
  hostChanged();
}

// A null environment, which includes one whose deletion has nulled the QPointer, means the Mac
// look and no host.
Platform CardItem::platform() const { return environment_ ? environment_->platform() : Platform::Mac; }

std::shared_ptr<PanelHost> CardItem::host() const { return environment_ ? environment_->host() : nullptr; }

}  // namespace panel::cards
