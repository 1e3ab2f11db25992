// Widths of the panel's simple bars.
#pragma once

namespace panel::views {

// Between a value bar's capsule and its value.
inline constexpr double kValueBarGap = 8;

// The capsule of a value bar in width `width`: max(5, (width - reserve) * f)
// with f clamped to 0...1 (a NaN counts as 0).
double valueBarWidth(double fraction, double width, double reserve);

// The fill of the preparing screen's progress bar in a track `width` wide:
// max(width * fraction, 6); a NaN counts as 0, so a 6-wide stub.
double progressFillWidth(double fraction, double width);

// The indeterminate capsule of that bar: 0.3 of the track, shifted by 0.7 of
// it at the far end of its glide.
inline constexpr double kSlidingShare = 0.3;
inline constexpr double kSlidingShift = 0.7;

}  // namespace panel::views
