// Texts that shrink to fit their width before they truncate: the smallest
// pixel size a text of `size` points may take at a given share of it.
#pragma once

namespace panel::views {

// The whole pixels at or below `size` × `scale` (a text may shrink to 0.8 of
// 14 points: 11 pixels).
int minimumPixelSize(double size, double scale);

// How a shrinking text fits, as Qt's Text.fontSizeMode counts them.
inline constexpr int kFixedSize = 0;
inline constexpr int kHorizontalFit = 1;

}  // namespace panel::views
