// The segmented picker's numbers and its one rule for a press. Each option is
// its label plus 16 of padding on both sides; the row sits in 3 of padding.
#pragma once

#include <QString>
#include <QStringList>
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

// The option showing `value` (exact text comparison): the first of
// `values` equal to it, or -1 when none is (no option looks selected).
int segmentedIndex(const QStringList& values, const QString& value);

// Where option `index` of `layout` sits: after the inset and the options
// before it. An index outside the layout (none selected, or labels not yet
// measured) is not shown and sits at 0 with width 0.
struct SegmentPlace {
  bool shown = false;
  double x = 0;
  double width = 0;
  friend bool operator==(const SegmentPlace&, const SegmentPlace&) = default;
};
SegmentPlace segmentPlace(const SegmentedLayout& layout, int index);

// Option `index` with `selectedIndex` selected: the selected option's label
// is semi-bold, the others' medium. (Apart from the place: the weight sizes
// the label, which sizes the layout.)
struct SegmentLook {
  bool selected = false;
  int weight = 0;  // a font weight
  friend bool operator==(const SegmentLook&, const SegmentLook&) = default;
};
inline constexpr int kSegmentWeight = 500;
inline constexpr int kSegmentSelectedWeight = 600;
SegmentLook segmentLook(int index, int selectedIndex);

// What a press on option `option` reports: its value when it is not the
// selected one (exact text comparison with `value`), else nothing.
std::optional<QString> segmentedPick(const QString& value, const QString& option);

}  // namespace panel::views
