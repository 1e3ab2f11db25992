/*
 * flowRows breaks a sequence of ideal sizes into lines. flowSize totals those lines into the size
 * the layout needs, and flowPlace turns them into each subview's top-left point, both calling
 * flowRows with their own width and spacing.
 */
#include "Panel/views/rules/flow.h"

#include <algorithm>
#include <limits>

namespace panel::views {

std::vector<FlowRow> flowRows(std::span<const QSizeF> sizes, double width, double spacing) {
  // Starting with one empty row keeps rows.back() valid, and gives empty input one row of zero
  // size.
  std::vector<FlowRow> rows(1);
  for (int i = 0; i < static_cast<int>(sizes.size()); ++i) {
    const double w = sizes[i].width();
    const double h = sizes[i].height();
    // A row breaks only when it already holds an item, so an oversized item still lands alone.
    // With width 100 and spacing 8, 40 + 8 + 40 = 88 fits, and a third 40 (136) starts a new row.
    if (!rows.back().items.empty() && width < rows.back().width + spacing + w) rows.emplace_back();
    FlowRow& row = rows.back();
    row.width = row.items.empty() ? w : row.width + spacing + w;
    row.height = std::max(row.height, h);
    row.items.push_back(i);
  }
  return rows;
}

QSizeF flowSize(std::span<const QSizeF> sizes, std::optional<double> proposedWidth, double spacing,
                double lineSpacing) {
  // An infinite width never breaks, so everything goes onto one line.
  const double available = proposedWidth.value_or(std::numeric_limits<double>::infinity());
  const auto rows = flowRows(sizes, available, spacing);
  double widest = 0;
  double height = 0;
  for (const FlowRow& row : rows) {
    widest = std::max(widest, row.width);
    height += row.height;
  }
  // rows is never empty, so the count cannot wrap. A single line adds no spacing.
  height += lineSpacing * static_cast<double>(rows.size() - 1);
  return {proposedWidth.value_or(widest), height};
}

std::vector<QPointF> flowPlace(std::span<const QSizeF> sizes, const QRectF& bounds, double spacing,
                               double lineSpacing, bool justify) {
  std::vector<QPointF> at(sizes.size());
  double y = bounds.top();
  for (const FlowRow& row : flowRows(sizes, bounds.width(), spacing)) {
    double gap = spacing;
    if (justify && row.items.size() > 1)
      gap += std::max(0.0, bounds.width() - row.width) / static_cast<double>(row.items.size() - 1);
    double x = bounds.left();
    for (int i : row.items) {
      at[i] = QPointF(x, y + (row.height - sizes[i].height()) * 0.5);
      x += sizes[i].width() + gap;
    }
    y += row.height + lineSpacing;
  }
  return at;
}

}  // namespace panel::views
