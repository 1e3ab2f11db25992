// The data table's column spacing: a table wider than its room scrolls at its
// natural spacing; a narrower one spreads its columns over the room.
#pragma once

#include <QString>

#include "Panel/theme/environment.h"
#include "Panel/theme/palette.h"

namespace panel::cards {

inline constexpr double kTableSpacing = 16;  // the natural column spacing

struct TableSpacing {
  bool scrolls = false;
  double spacing = kTableSpacing;
  friend bool operator==(const TableSpacing&, const TableSpacing&) = default;
};
// `natural` is the table's width at spacing 16, `available` the width
// offered; 0 (or not a number) counts as not measured yet. A table that fits
// gets 16 + (available − natural) ÷ d between columns, d being 1 for fewer
// than 3 columns and columns − 1 otherwise.
TableSpacing tableSpacing(double natural, double available, int columns);

// A cell's colour: the header's in the tertiary colour; in the body the
// first column (the labels) secondary, the figures primary.
DynamicColor tableCellColor(bool header, int column);

// A cell's name (for finding it), font weight and alignment: the header's
// cells medium ("tableHead"), the body's normal ("tableCell"); the first
// column leading, the figures trailing, every cell centred vertically.
struct TableCellLook {
  QString name;
  int weight = 0;     // a font weight (400 normal, 500 medium)
  int alignment = 0;  // Qt::Alignment flags
  friend bool operator==(const TableCellLook&, const TableCellLook&) = default;
};
TableCellLook tableCellLook(bool header, int column);

// The grid's sizes in one look.
struct TableLook {
  double fontSize;
  double cellPadding;  // above and below every cell
};
TableLook tableLook(Platform platform);

}  // namespace panel::cards
