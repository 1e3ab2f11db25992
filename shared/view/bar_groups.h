// How the bars of a period group its days, apart from the chart that draws
// them so that readers of a view (the query server) can name its bars.
#pragma once

#include <cstddef>
#include <vector>

#include "shared/app/query.h"

namespace shared::view {

// Which days one bar covers: `count` days from `first` (indices into the
// period's days, or into the hour bars of the day view).
struct BarGroup {
  std::size_t first = 0;
  std::size_t count = 1;
  friend bool operator==(const BarGroup&, const BarGroup&) = default;
};

// The bars of the query's period, made from `bar_count` bars of cur: one
// group per bar, except in the all view over 93 days or more, where each
// group is a week (the first starting on the period's first day, the others
// on Mondays).
std::vector<BarGroup> bar_groups(const app::Query& query, std::size_t bar_count);

}  // namespace shared::view
