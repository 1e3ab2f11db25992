#include "Panel/cards/bar_click.h"

namespace panel::cards {

void BarClick::press(std::optional<int> bar, QPointF at) { pressed_ = Pressed{bar, at, false}; }

void BarClick::move(QPointF at) {
  // Qt's own measure of a drag: the Manhattan length of the move.
  if (pressed_ && (at - pressed_->at).manhattanLength() > dragDistance_) pressed_->dragged = true;
}

std::optional<int> BarClick::release(std::optional<int> bar, QPointF at) {
  move(at);
  const std::optional<Pressed> pressed = pressed_;
  pressed_.reset();
  if (!pressed || pressed->dragged || !pressed->bar || pressed->bar != bar) return std::nullopt;
  return bar;
}

}  // namespace panel::cards
