// Which heat-map cell the pointer is over, and where the pointer is. One per
// heat map, shared by its rows and its tip. The grid's handler follows the
// pointer and clears the pick when it leaves the grid; a row's handler picks
// the cell under it. Observers hear only real changes; the strips' width is
// a plain value, so reporting it never redraws anything. Main thread only.
#pragma once

#include <QObject>
#include <QPointF>
#include <optional>

namespace panel::cards {

struct HeatPick {
  int row = 0;   // in the drawn rows, the total first when present
  int hour = 0;  // the cell in that row
  friend bool operator==(const HeatPick&, const HeatPick&) = default;
};

class HeatHover : public QObject {
  Q_OBJECT

 public:
  explicit HeatHover(QObject* parent = nullptr) : QObject(parent) {}

  const std::optional<HeatPick>& picked() const { return picked_; }
  QPointF pointer() const { return pointer_; }
  // The width of the rows' cell strips as last reported; not observed.
  double rowWidth = 0;

  // The pointer over the grid at `point` (grid coordinates), or none when it
  // left the grid: moving updates the pointer; leaving clears the pick and
  // keeps the pointer where it was.
  void gridHover(std::optional<QPointF> point);
  // The pointer over row `row`'s strip of `cells` cells at `point` (strip
  // coordinates), or none when it left the strip (which changes nothing).
  // Picks the cell under the point; a point in the gap after a cell belongs
  // to that cell. Ignored while the strip's width is unknown, for a row
  // without cells, and left of or past the strip.
  void rowHover(std::optional<QPointF> point, int row, int cells, double gap);

 signals:
  void pickedChanged();
  void pointerChanged();

 private:
  std::optional<HeatPick> picked_;
  QPointF pointer_;
};

}  // namespace panel::cards
