// TrackpadSwipe as an item: while it is in a window and visible it watches
// the application's scroll events (never consuming one) and reports a
// two-finger horizontal swipe as one `step` per gesture (-1 back, +1
// forward).
#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "Panel/core/clock.h"
#include "Panel/views/rules/swipe.h"

class QWheelEvent;

namespace panel::views {

// The facts the swipe reads from one wheel event that arrived at `atMs`:
// whether it comes from a touchpad's gesture (precise distances), momentum,
// the gesture phase and the two distances in points.
ScrollFacts scrollFacts(const QWheelEvent& event, double atMs);

class SwipeArea : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool watching READ watching NOTIFY watchingChanged)

 public:
  explicit SwipeArea(QQuickItem* parent = nullptr);
  ~SwipeArea() override;
  bool watching() const { return watching_; }
  // The clock that times the quiet gap between events (the machine's unless
  // told).
  void setClock(Clock& clock) { clock_ = &clock; }

 signals:
  void step(int step);
  void watchingChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  void updateWatching();
  SwipeTracker tracker_;
  Clock* clock_;
  bool watching_ = false;
};

}  // namespace panel::views
