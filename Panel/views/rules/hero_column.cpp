/*
 * heroColumn sizes and stacks the narrow look's hero rows, while heroSideGap and heroSideX place
 * the side figure on the Mac and narrow looks.
 */
#include "Panel/views/rules/hero_column.h"

#include <algorithm>

namespace panel::views {

ColumnLayout heroColumn(std::span<const double> idealWidths, const std::function<double(int, double)>& heightAt,
                        double spacing) {
  ColumnLayout out;
  const int n = static_cast<int>(idealWidths.size());
  // The loop stops before the last row, so one row alone leaves the width at 0.
  for (int i = 0; i + 1 < n; ++i) out.width = std::max(out.width, idealWidths[i]);
  double y = 0;
  for (int i = 0; i < n; ++i) {
    out.tops.push_back(y);
    // Each row, the last included, is offered the column width.
    y += heightAt(i, out.width);
    if (i + 1 < n) y += spacing;
  }
  out.height = y;
  return out;
}

double heroSideGap(double rowWidth, double mainWidth, double sideWidth) {
  return std::max(kHeroSideGap, rowWidth - mainWidth - sideWidth);
}

double heroSideX(double heroWidth, double columnWidth, double measuredWidth) {
  // A measured width of 0 or less stands for "not measured", so the column's own width is used
  // instead. Otherwise the smaller is taken: 360 − min(140, 120) = 240.
  return heroWidth - std::min(columnWidth, measuredWidth > 0 ? measuredWidth : columnWidth);
}

}  // namespace panel::views
