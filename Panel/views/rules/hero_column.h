// The hero's column on the narrow look: as wide as the widest of its rows but
// the last, each row offered exactly that width and stacked top down. The
// last row (the change line) never widens the column, so the change wording
// is chosen to fit the width of the label and the figure.
#pragma once

#include <functional>
#include <span>
#include <vector>

namespace panel::views {

struct ColumnLayout {
  double width = 0;
  double height = 0;
  std::vector<double> tops;  // the top edge of each row, from the column's top
};

// `idealWidths` are the rows' widths when offered no size; `heightAt(i, w)`
// the height of row i when offered width w. Width 0 for fewer than two rows;
// the height sums the rows plus `spacing` between them.
ColumnLayout heroColumn(std::span<const double> idealWidths, const std::function<double(int, double)>& heightAt,
                        double spacing);

// The Mac look's row of the main and the side figure: the side column sits
// at the row's end, at least 16 after the main column.
inline constexpr double kHeroSideGap = 16;
double heroSideGap(double rowWidth, double mainWidth, double sideWidth);
// The narrow look's side column starts where the widest figure it may show
// ("888h 88m", measured once as `measuredWidth`; 0 until measured) ends at
// the hero's right edge, or earlier when its own width is smaller.
double heroSideX(double heroWidth, double columnWidth, double measuredWidth);

}  // namespace panel::views
