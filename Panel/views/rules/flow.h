// Line breaking and placement of the panel's wrapping row layout: views
// placed left to right at their ideal sizes, a new line whenever the next one
// does not fit, like words in a paragraph. Pure, so the item that lays out
// real children (FlowItem) and the tests share one rule.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <span>
#include <vector>

namespace panel::views {

struct FlowRow {
  std::vector<int> items;  // indices of the subviews on this line, in order
  double width = 0;        // their ideal widths plus `spacing` between them
  double height = 0;       // the largest ideal height on the line
  friend bool operator==(const FlowRow&, const FlowRow&) = default;
};

// The lines for subviews of ideal sizes `sizes` in an available width
// `width`. A subview wider than the width stands alone on its line and is not
// shrunk; the first always goes onto the first line; never empty.
std::vector<FlowRow> flowRows(std::span<const QSizeF> sizes, double width, double spacing);

// The size the layout needs: with no proposed width every subview goes onto
// one line and the width is that line's; otherwise the proposed width. The
// height is the lines' heights plus `lineSpacing` between them.
QSizeF flowSize(std::span<const QSizeF> sizes, std::optional<double> proposedWidth, double spacing,
                double lineSpacing);

// The top-left corner of each subview inside `bounds`, each vertically
// centred on its line. With `justify`, a line of more than one subview
// spreads its free width evenly over its gaps (the last line too).
std::vector<QPointF> flowPlace(std::span<const QSizeF> sizes, const QRectF& bounds, double spacing,
                               double lineSpacing, bool justify);

}  // namespace panel::views
