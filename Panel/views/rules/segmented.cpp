/*
 * Works out the segmented picker's geometry and each option's look. segmentedLayout sizes every
 * option and the whole control, and segmentPlace then puts one option at the inset plus the widths
 * of the options before it. segmentedIndex turns the current value into the selected index that
 * segmentLook compares against. segmentedPick decides what a press on an option reports.
 */
#include "Panel/views/rules/segmented.h"

#include <algorithm>

namespace panel::views {

SegmentedLayout segmentedLayout(std::span<const double> labelWidths, bool fill, double offered) {
  SegmentedLayout out;
  for (double w : labelWidths) out.widths.push_back(w + 2 * kSegmentPadding);
  // With no options, even when filling, the control is just the two insets: 6 wide.
  if (!fill || out.widths.empty()) {
    double sum = 0;
    for (double w : out.widths) sum += w;
    out.width = sum + 2 * kSegmentInset;
    return out;
  }
  // Equal shares; an option wider than its share keeps its natural width and
  // leaves the others less, until every remaining option fits its share.
  std::vector<bool> fixed(out.widths.size(), false);
  // Clamped so that an offer narrower than the insets gives a share of 0 rather than a negative
  // one.
  double room = std::max(0.0, offered - 2 * kSegmentInset);
  for (bool changed = true; changed;) {
    changed = false;
    double open = 0;
    int count = 0;
    for (std::size_t i = 0; i < out.widths.size(); ++i)
      if (!fixed[i]) ++count;
    double taken = 0;
    for (std::size_t i = 0; i < out.widths.size(); ++i)
      if (fixed[i]) taken += out.widths[i];
    // Every option is fixed, so each keeps its natural width.
    if (count == 0) break;
    open = std::max(0.0, room - taken) / count;
    for (std::size_t i = 0; i < out.widths.size(); ++i) {
      if (!fixed[i] && out.widths[i] > open) {
        fixed[i] = true;
        changed = true;
      }
    }
    // Shares are assigned only on a pass that fixes nothing; every other pass fixes at least one
    // option, so the loop ends.
    if (!changed) {
      for (std::size_t i = 0; i < out.widths.size(); ++i)
        if (!fixed[i]) out.widths[i] = open;
    }
  }
  double sum = 0;
  for (double w : out.widths) sum += w;
  // When natural widths overflow the offer, the control grows past `offered` instead of
  // compressing labels.
  out.width = std::max(offered, sum + 2 * kSegmentInset);
  return out;
}

int segmentedIndex(const QStringList& values, const QString& value) {
  // indexOf gives -1 when no entry matches.
  return static_cast<int>(values.indexOf(value));
}

SegmentLook segmentLook(int index, int selectedIndex) {
  // An index of -1 is never selected, even when selectedIndex is also -1.
  const bool selected = index >= 0 && index == selectedIndex;
  return {selected, selected ? kSegmentSelectedWeight : kSegmentWeight};
}

SegmentPlace segmentPlace(const SegmentedLayout& layout, int index) {
  SegmentPlace place;
  if (index < 0 || static_cast<std::size_t>(index) >= layout.widths.size()) return place;
  place.shown = true;
  place.x = kSegmentInset;
  for (int k = 0; k < index; ++k) place.x += layout.widths[static_cast<std::size_t>(k)];
  place.width = layout.widths[static_cast<std::size_t>(index)];
  return place;
}

std::optional<QString> segmentedPick(const QString& value, const QString& option) {
  if (option == value) return std::nullopt;
  return option;
}

}  // namespace panel::views
