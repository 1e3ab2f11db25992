/*
 * Scans in order; the fallback n − 1 gives -1 when the span is empty.
 */
#include "Panel/views/rules/fit_first.h"

namespace panel::views {

int fitFirst(std::span<const double> idealWidths, double offered) {
  const int n = static_cast<int>(idealWidths.size());
  for (int i = 0; i < n; ++i)
    if (idealWidths[i] <= offered) return i;
  return n - 1;
}

}  // namespace panel::views
