#include "Panel/cards/bar_chart_item.h"

namespace panel::cards {

BarChartItem::BarChartItem(QQuickItem* parent)
    : CardItem(parent), tip_(this), grow_([this] { update(); }), change_([this] { update(); }) {
  setAcceptHoverEvents(true);
}

void BarChartItem::setHover(std::optional<Hover> hover) {
  const int before = hoveredBar();
  const int after = hover ? hover->index : -1;
  if (after != before) hoverWillChange();
  hover_ = hover;
  updateTip();
  if (after != before) emit hoverChanged();
}

void BarChartItem::moveBars() {
  if (appeared_ && !grow_.running()) change_.run(changeMs_);
}

void BarChartItem::itemChange(ItemChange change, const ItemChangeData& data) {
  // The bars grow in once, when the chart first appears.
  if (change == ItemSceneChange && data.window != nullptr && !appeared_) {
    appeared_ = true;
    grow_.run(growMs_);
  }
  CardItem::itemChange(change, data);
}

void BarChartItem::hoverEnterEvent(QHoverEvent* event) { hoverMoveEvent(event); }

void BarChartItem::hoverMoveEvent(QHoverEvent* event) {
  // Qt Quick repeats the last hover with every frame; only a move counts, so
  // a tip that a click hid stays hidden until the pointer moves again.
  const QPointF p = event->position();
  if (lastPointer_ && *lastPointer_ == p) return;
  lastPointer_ = p;
  const std::optional<int> index = barAt(p);
  setHover(index ? std::optional<Hover>(Hover{*index, p}) : std::nullopt);
}

void BarChartItem::hoverLeaveEvent(QHoverEvent*) {
  lastPointer_.reset();
  setHover(std::nullopt);
}

}  // namespace panel::cards
