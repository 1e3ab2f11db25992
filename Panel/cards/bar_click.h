// A click on a bar, told apart from a drag across the chart: a bar is
// reported only when the button went down and came up on that same bar and
// the pointer never moved farther from where it went down than the
// platform's drag distance in between. Sweeping across the bars with the
// button held reports nothing.
#pragma once

#include <QPointF>
#include <optional>

namespace panel::cards {

class BarClick {
 public:
  // `dragDistance` is the platform's (QStyleHints::startDragDistance).
  explicit BarClick(double dragDistance) : dragDistance_(dragDistance) {}

  // The button went down at `at`, over `bar` (none outside the bars).
  void press(std::optional<int> bar, QPointF at);
  // The pointer moved with the button down.
  void move(QPointF at);
  // The button came up at `at`, over `bar`: the bar clicked, or none.
  std::optional<int> release(std::optional<int> bar, QPointF at);
  // The press was taken away (another item grabbed the pointer).
  void cancel() { pressed_.reset(); }

 private:
  struct Pressed {
    std::optional<int> bar;
    QPointF at;
    bool dragged = false;
  };
  double dragDistance_;
  std::optional<Pressed> pressed_;
};

}  // namespace panel::cards
