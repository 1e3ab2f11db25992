/*
 * Turns grid and strip pointer positions into a stored pointer and cell pick, and signals only
 * real changes.
 */
#include "Panel/cards/heat_hover.h"

#include <algorithm>

#include "util/saturating.h"

namespace panel::cards {

void HeatHover::gridHover(std::optional<QPointF> point) {
  if (point) {
    if (*point != pointer_) {
      pointer_ = *point;
      emit pointerChanged();
    }
    return;
  }
  if (picked_) {
    picked_.reset();
    emit pickedChanged();
  }
}

void HeatHover::rowHover(std::optional<QPointF> point, int row, int cells, double gap) {
  if (!point) return;
  const double w = rowWidth;
  const double x = point->x();
  if (cells <= 0 || !(w > 0) || !(x >= 0) || !(x < w)) return;
  // The pitch is one cell plus one gap. With the tests' numbers, (300 + 2) / 12 ≈ 25.17, so x =
  // 125 gives cell 4. The min caps the result at the last cell.
  const int hour = std::min(cells - 1, util::saturating_i32(x / ((w + gap) / cells)));
  const HeatPick pick{row, hour};
  if (picked_ != pick) {
    picked_ = pick;
    emit pickedChanged();
  }
}

}  // namespace panel::cards
