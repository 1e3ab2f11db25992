#include "Panel/views/qt/swipe_area.h"

#include <QGuiApplication>
#include <QWheelEvent>
#include <QWindow>

namespace panel::views {

ScrollFacts scrollFacts(const QWheelEvent& event) {
  ScrollFacts facts;
  facts.precise = !event.pixelDelta().isNull();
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
  facts.dx = event.pixelDelta().x();
  facts.dy = event.pixelDelta().y();
  return facts;
}

SwipeArea::SwipeArea(QQuickItem* parent) : QQuickItem(parent) {}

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
    if (const int s = tracker_.handle(scrollFacts(*static_cast<QWheelEvent*>(event)))) emit step(s);
  }
  return false;  // never consumed: scrolling goes on as usual
}

}  // namespace panel::views
