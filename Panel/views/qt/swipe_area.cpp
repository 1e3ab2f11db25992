#include "Panel/views/qt/swipe_area.h"

#include <QGuiApplication>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QWindow>
#include <chrono>

namespace panel::views {

ScrollFacts scrollFacts(const QWheelEvent& event, double atMs) {
  // What Qt's platform layers deliver (Qt 6.4):
  // - Wayland, finger scrolling: ScrollBegin and ScrollEnd without distances
  //   around ScrollUpdate events with pixel deltas; a wheel: no phase and
  //   angle deltas only; other continuous sources: no phase, pixel deltas.
  // - X11 (XInput 2.1 smooth scrolling): never a phase. Pixel deltas only
  //   from drivers whose scroll increment passes 15; libinput's is 15, so its
  //   touchpads give angle deltas alone, eight per unit of its scroll
  //   distance (which is in pixels), from a device typed as a touchpad when
  //   the server reports its touch or gesture class.
  // - macOS: phases for trackpads, momentum after the fingers lift.
  ScrollFacts facts;
  facts.atMs = atMs;
  facts.momentum = event.phase() == Qt::ScrollMomentum;
  switch (event.phase()) {
    case Qt::ScrollBegin:
      facts.phase = ScrollPhase::Began;
      break;
    case Qt::ScrollUpdate:
      facts.phase = ScrollPhase::Changed;
      break;
    case Qt::ScrollEnd:
      facts.phase = ScrollPhase::Ended;
      break;
    default:
      facts.phase = ScrollPhase::None;
  }
  const QPointingDevice* device = event.pointingDevice();
  const bool touchpad = device != nullptr && device->type() == QInputDevice::DeviceType::TouchPad;
  const QPoint pixels = event.pixelDelta();
  // Only a touchpad's gesture has phases; its began and ended events carry
  // no distance at all.
  facts.precise = !pixels.isNull() || touchpad || facts.phase != ScrollPhase::None;
  if (!pixels.isNull()) {
    facts.dx = pixels.x();
    facts.dy = pixels.y();
  } else if (touchpad) {
    facts.dx = event.angleDelta().x() / 8.0;
    facts.dy = event.angleDelta().y() / 8.0;
  }
  return facts;
}

SwipeArea::SwipeArea(QQuickItem* parent) : QQuickItem(parent), clock_(&systemClock()) {}

SwipeArea::~SwipeArea() {
  if (watching_ && qApp) qApp->removeEventFilter(this);
}

void SwipeArea::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickItem::itemChange(change, data);
  if (change == ItemSceneChange || change == ItemVisibleHasChanged) updateWatching();
}

void SwipeArea::updateWatching() {
  const bool want = window() != nullptr && isVisible();
  if (want == watching_ || !qApp) return;
  // One filter at most: installing twice would count each event twice.
  if (want) qApp->installEventFilter(this);
  else qApp->removeEventFilter(this);
  watching_ = want;
  emit watchingChanged();
}

bool SwipeArea::eventFilter(QObject* watched, QEvent* event) {
  // A wheel event reaches the window first and then the items under it; it
  // is counted once, at the window.
  if (event->type() == QEvent::Wheel && qobject_cast<QWindow*>(watched) != nullptr) {
    const double atMs = std::chrono::duration<double, std::milli>(clock_->sinceBoot()).count();
    if (const int s = tracker_.handle(scrollFacts(*static_cast<QWheelEvent*>(event), atMs))) emit step(s);
  }
  return false;  // never consumed: scrolling goes on as usual
}

}  // namespace panel::views
