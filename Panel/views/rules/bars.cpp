/*
 * Computes bar widths; a NaN fraction reads as zero.
 */
#include "Panel/views/rules/bars.h"

#include <algorithm>
#include <cmath>

namespace panel::views {

// For example, fraction 0.5, width 200 and reserve 40 give (200 - 40) * 0.5 = 80; a fraction of
// 0.01 gives 1.6, which is raised to 5.
double valueBarWidth(double fraction, double width, double reserve) {
  const double f = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
  return std::max(5.0, (width - reserve) * f);
}

double progressFillWidth(double fraction, double width) {
  const double f = std::isnan(fraction) ? 0.0 : fraction;
  return std::max(width * f, 6.0);
}

}  // namespace panel::views
