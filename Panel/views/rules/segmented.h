// The segmented picker's numbers and its one rule for a press. Each option is
// its label plus 16 of padding on both sides; the row sits in 3 of padding.
#pragma once

#include <QString>
#include <optional>
#include <span>
#include <vector>

namespace panel::views {

inline constexpr double kSegmentPadding = 16;  // left and right of each label
inline constexpr double kSegmentInset = 3;     // around the row of options

struct SegmentedLayout {
  std::vector<double> widths;  // of each option, in order
  double width = 0;            // of the whole control
};

// With `fill` false every option keeps its natural width (label plus
// padding) and the control is their sum plus the inset on both sides. With
// `fill` true the control takes `offered` and the options share it equally,
// except that an option never gets less than its natural width (its label is
// never compressed): those keep their width and the rest share what is left.
SegmentedLayout segmentedLayout(std::span<const double> labelWidths, bool fill, double offered);

// What a press on option `option` reports: its value when it is not the
// selected one (exact text comparison with `value`), else nothing.
std::optional<QString> segmentedPick(const QString& value, const QString& option);

}  // namespace panel::views
