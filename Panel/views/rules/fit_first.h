// "The first arrangement that fits": several candidate layouts of one piece
// (the header's wide and narrow rows, the hero's three wordings of a change)
// are tried in order against the width offered.
#pragma once

#include <span>

namespace panel::views {

// The index of the first candidate whose ideal width is at most `offered`;
// the last index when none fits; -1 for no candidates.
int fitFirst(std::span<const double> idealWidths, double offered);

}  // namespace panel::views
